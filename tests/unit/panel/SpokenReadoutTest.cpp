/*
 * Checks the sentences spoken for the panel's readouts, first from the formatting functions alone
 * and then from readings taken off a test rig server. The fixture's tests set fields on the
 * server, and Refresh carries them through the rig link into a PanelUpdate, merges that into the
 * remembered reading and turns the result into text. The remembered reading outlives each refresh,
 * so a later one can fail partway and still leave something to say.
 */
#include "panel/SpokenReadout.h"

#include "panel/Readout.h"
#include "rig/ParamCodes.h"
#include "tests/support/TestRigServer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tarvex {
namespace {

TEST(SpokenReadoutText, FrequenciesOffsetsAndButtons) {
    struct FrequencyCase {
        std::int32_t hz;
        const char* spoken;
    };
    // The last digit in hertz is not spoken: 14074005 gives the same text as 14074000. Below 1 MHz
    // the megahertz part is still there as a 0.
    const FrequencyCase frequencies[] = {
        {14074000, "14.074.00 MHz"},   {14074005, "14.074.00 MHz"}, {7074000, "7.074.00 MHz"},
        {144300000, "144.300.00 MHz"}, {475000, "0.475.00 MHz"},    {0, "0.000.00 MHz"},
    };
    for (const auto& [hz, spoken] : frequencies)
        EXPECT_EQ(SpokenFrequency(hz), spoken) << hz;

    struct OffsetCase {
        std::int64_t offset;
        const char* spoken;
    };
    // The sign becomes a word, kilohertz start at 1000 Hz and lose trailing zeros, so 1050 is 1.05
    // kHz. An offset of exactly 2000000 Hz still gets a number; one hertz more is cross band.
    const OffsetCase offsets[] = {
        {0, "0 Hz"},
        {500, "plus 500 Hz"},
        {-500, "minus 500 Hz"},
        {1000, "plus 1 kHz"},
        {1500, "plus 1.5 kHz"},
        {-123456, "minus 123.456 kHz"},
        {1050, "plus 1.05 kHz"},
        {2000000, "plus 2000 kHz"},
        {2000001, "cross band"},
        {-7000000, "cross band"},
    };
    for (const auto& [offset, spoken] : offsets)
        EXPECT_EQ(SpokenSplitOffset(offset), spoken) << offset;

    EXPECT_EQ(PowerButtonName("5"), "Set power to 5 W");
    EXPECT_EQ(PowerButtonName("100"), "Set power to 100 W");
    EXPECT_EQ(StepButtonName(-1000), "Transmit frequency down 1 kHz");
    EXPECT_EQ(StepButtonName(-100), "Transmit frequency down 100 Hz");
    EXPECT_EQ(StepButtonName(100), "Transmit frequency up 100 Hz");
    EXPECT_EQ(StepButtonName(1000), "Transmit frequency up 1 kHz");
}

class SpokenRefreshTest : public ::testing::Test {
protected:
    void SetUp() override { rigLink.Connect(); }

    // One refresh through the rig link, remembered as the window remembers it.
    SpokenReadout Refresh(bool linkDown = false) {
        PanelUpdate update;
        try {
            RefreshPanel(rigLink, settings, update);
        } catch (...) {
            // A refresh that throws may have read some values already; they are merged before the
            // exception goes on to the test.
            Remember(known, update.reading);
            throw;
        }
        Remember(known, update.reading);
        return SpeakReadout(known, linkDown);
    }

    std::shared_ptr<test::TestRigServer> server = std::make_shared<test::TestRigServer>();
    // Built from server, which has to stay declared above it because members are initialised in
    // declaration order.
    TOmniRigX rigLink{server};
    RigSettings settings;
    ReadoutReading known;
};

TEST_F(SpokenRefreshTest, NamesEachReadoutForItsVfoAndRole) {
    struct Case {
        std::int32_t vfo, split, freqB;
        SpokenReadout spoken;
    };
    // VFO A stays at 14074000 Hz throughout. The offset is transmit minus receive: with PM_VFOBA
    // that is 14074000 - 14073500, plus 500 Hz, while 21074000 - 14074000 is 7 MHz and so cross
    // band.
    const Case cases[] = {
        {PM_VFOAA,
         PM_SPLITOFF,
         14074000,
         {"VFO A, receive and transmit, 14.074.00 MHz", "VFO B, 14.074.00 MHz", "Split off"}},
        {PM_VFOAB,
         PM_SPLITON,
         14075500,
         {"VFO A, receive, 14.074.00 MHz", "VFO B, transmit, 14.075.50 MHz",
          "Split on, transmit VFO B, plus 1.5 kHz"}},
        {PM_VFOBA,
         PM_SPLITON,
         14073500,
         {"VFO A, transmit, 14.074.00 MHz", "VFO B, receive, 14.073.50 MHz",
          "Split on, transmit VFO A, plus 500 Hz"}},
        {PM_VFOAB,
         PM_SPLITON,
         21074000,
         {"VFO A, receive, 14.074.00 MHz", "VFO B, transmit, 21.074.00 MHz",
          "Split on, transmit VFO B, cross band"}},
        {PM_VFOBB,
         PM_SPLITOFF,
         7074000,
         {"VFO A, 14.074.00 MHz", "VFO B, receive and transmit, 7.074.00 MHz", "Split off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken.split + " / " + c.spoken.vfoB);
        server->freqA = 14074000;
        server->freqB = c.freqB;
        server->vfo = c.vfo;
        server->split = c.split;
        EXPECT_EQ(Refresh(), c.spoken);
    }
}

TEST_F(SpokenRefreshTest, BeforeTheFirstReadingOnlyTheVfosAreNamed) {
    EXPECT_EQ(SpeakReadout({}, false), (SpokenReadout{"VFO A", "VFO B", "Split"}));
}

TEST_F(SpokenRefreshTest, AReadThatFailsKeepsWhatTheEarlierRefreshSaidOfTheRest) {
    server->vfo = PM_VFOAB;
    server->split = PM_SPLITON;
    server->freqB = 14075500;
    // Fills the remembered reading with split on and 14075500 - 14074000 = 1500 Hz, which the last
    // check still expects to hear although both frequencies are equal by then.
    Refresh();
    server->freqA = 7074000;
    server->freqB = 7074000;
    server->vfo = PM_VFOAA;
    server->split = PM_SPLITOFF;
    server->FailOn("get Split");
    EXPECT_THROW(Refresh(), std::exception);
    // The frequencies and the roles were read, the split was not.
    EXPECT_EQ(SpeakReadout(known, false),
              (SpokenReadout{"VFO A, receive and transmit, 7.074.00 MHz", "VFO B, 7.074.00 MHz",
                             "Split on, transmit VFO B, plus 1.5 kHz"}));
}

TEST_F(SpokenRefreshTest, ADownLinkIsSaidWithEachReadout) {
    // The flag only changes the wording: the refresh itself still reads from the connected server.
    EXPECT_EQ(Refresh(true), (SpokenReadout{"VFO A, receive and transmit, 14.074.00 MHz, link down",
                                            "VFO B, 14.074.00 MHz, link down", "Split off, link down"}));
}

TEST_F(SpokenRefreshTest, PowerButtonsAreNamedForTheirWattage) {
    settings.PButton[1] = "5";
    settings.PButton[7] = "90";
    PanelUpdate update;
    RefreshPanel(rigLink, settings, update);
    EXPECT_EQ(update.buttonNames[1], "Set power to 5 W");
    EXPECT_EQ(update.buttonNames[7], "Set power to 90 W");
}

} // namespace
} // namespace tarvex
