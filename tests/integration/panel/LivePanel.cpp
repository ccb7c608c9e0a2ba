#include "tests/integration/panel/LivePanel.h"

#include <QProgressBar>

namespace tarvex::test {

void LivePanelTest::SetUp() {
    radio.emplace();
}

void LivePanelTest::Start(const std::string& settings) {
    // A failed ASSERT in Open only returns from Open; this check stops Start as well.
    ASSERT_NO_FATAL_FAILURE(Open(settings, 100));
    // The power reading is the first answer that surely came over the link: the readout may show before it.
    ASSERT_TRUE(WaitUntil([&] { return Get<QProgressBar>("ProgressBar1").toolTip().endsWith(" W"); }))
        << "no power reading from the radio";
    ASSERT_NE(Text("Label2"), "2F.req.nA") << "no readout from the radio";
}

void LivePanelTest::Open(const std::string& settings, int pollMs) {
    const RigLinkSettings link = radio->LinkSettings(pollMs);
    settingsFile.Write("[RigLink]\nServer=rigctld\nHost=" + link.Host +
                       "\nPort=" + std::to_string(link.Port) + "\nPollMs=" + std::to_string(link.PollMs) +
                       "\n" + settings);
    ASSERT_NO_FATAL_FAILURE(BuildShown());
}

} // namespace tarvex::test
