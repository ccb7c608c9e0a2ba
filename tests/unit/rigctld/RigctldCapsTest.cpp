#include "rig/rigctld/RigctldCaps.h"

#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldReply.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tarvex {
namespace {

// rigctld's answer to +\dump_caps, as stored from a real rigctld, through the reply reader.
RigctldReply StoredAnswer(const std::string& name) {
    std::ifstream file(std::string(TARVEX_RIGCTLD_SAMPLES) + "/" + name);
    std::stringstream bytes;
    bytes << file.rdbuf();
    RigctldReplyReader reader;
    reader.Expect(RigctldCommands::FramingOf(RigctldCommands::DumpCaps()));
    const RigctldReplyReader::Result result = reader.Feed(bytes.str());
    if (result.error || result.replies.size() != 1)
        throw std::runtime_error(name + " is not one answer: " + result.error.value_or("no reply"));
    return result.replies.front();
}

RigctldReply Answer(int code, std::vector<std::pair<std::string, std::string>> fields) {
    return RigctldReply{code, std::move(fields)};
}

struct Expected {
    bool readsA; // while B is in use
    bool readsB; // while A is in use
    bool powerReadSetsRadio;
    bool unknown;
};

void ExpectCaps(const RigctldCaps& caps, const Expected& expected) {
    EXPECT_EQ(caps.ReadsUnselected(RigVfo::A), expected.readsA);
    EXPECT_EQ(caps.ReadsUnselected(RigVfo::B), expected.readsB);
    EXPECT_EQ(caps.PowerReadSetsRadio(), expected.powerReadSetsRadio);
    EXPECT_EQ(caps.Unknown(), expected.unknown);
}

TEST(RigctldCapsTest, WhatEachRigctldSaysOfItsRadioDecidesTheReads) {
    struct Case {
        const char* sample;
        Expected expected;
    };
    const Case cases[] = {
        // Hamlib 4.5 says only that the radio can target something: the frequency, not the mode.
        {"dump_caps-ts590sg-4.5.4.txt", {false, true, true, false}},
        {"dump_caps-ic7300-4.5.4.txt", {false, true, false, false}},
        // 4.6 and later list the features.
        {"dump_caps-ts590sg-4.7.2.txt", {false, true, true, false}},
        {"dump_caps-ic7300-4.7.2.txt", {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        RigctldCaps caps;
        caps.Take(StoredAnswer(c.sample));
        ExpectCaps(caps, c.expected);
    }
}

TEST(RigctldCapsTest, UntilRigctldSaysOnlyVfoBIsReadAndNothingIsTakenForAFault) {
    struct Case {
        const char* what;
        RigctldReply answer;
        Expected expected;
    };
    const Case cases[] = {
        {"refused", Answer(-11, {}), {false, true, false, true}},
        {"no model", Answer(0, {{"Model name", "FT-991"}}), {false, true, false, true}},
        {"targets nothing",
         Answer(0, {{"Caps dump for model", "1035"}, {"Has targetable VFO", "N"}}),
         {false, false, false, false}},
        {"4.6: no feature",
         Answer(
             0,
             {{"Caps dump for model", "2037"}, {"Has targetable VFO", "N"}, {"Targetable features", "None"}}),
         {false, false, true, false}},
        // Hamlib's Kenwood back end drives the FlexRadio 6000 series too.
        {"FlexRadio 6xxx",
         Answer(0, {{"Caps dump for model", "2036"}, {"Targetable features", "FREQ"}}),
         {false, true, true, false}},
        {"4.6: the mode alone",
         Answer(0, {{"Caps dump for model", "3073"}, {"Targetable features", " MODE"}}),
         {false, false, false, false}},
    };
    RigctldCaps asked;
    ExpectCaps(asked, {false, true, false, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigctldCaps caps;
        caps.Take(c.answer);
        ExpectCaps(caps, c.expected);
    }
}

TEST(RigctldCapsTest, TheVfosAreNamedAsRigctldNamesThem) {
    // The FTDX-101D's two receivers: rigctld lists "Sub Main MEM" and answers "VFO: Main".
    RigctldCaps listed;
    listed.Take(StoredAnswer("dump_caps-ftdx101d-4.7.2.txt"));
    EXPECT_EQ(listed.Naming(), VfoNaming::MainSub);
    RigctldCaps ic7300;
    ic7300.Take(StoredAnswer("dump_caps-ic7300-4.7.2.txt"));
    EXPECT_EQ(ic7300.Naming(), VfoNaming::AB);

    struct Case {
        const char* inUse;
        VfoNaming expected;
    };
    const Case cases[] = {{"Main", VfoNaming::MainSub},
                          {"Sub", VfoNaming::MainSub},
                          {"MainB", VfoNaming::MainAB},
                          {"VFOA", VfoNaming::AB},
                          // Not a VFO name: what was known stays.
                          {"", VfoNaming::MainSub},
                          {"MEM", VfoNaming::MainSub}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inUse);
        RigctldCaps caps;
        caps.TakeVfoName("Sub");
        caps.TakeVfoName(c.inUse);
        EXPECT_EQ(caps.Naming(), c.expected);
    }

    // What the VFO in use was called outweighs the list.
    RigctldCaps named;
    named.TakeVfoName("VFOA");
    named.Take(StoredAnswer("dump_caps-ftdx101d-4.7.2.txt"));
    EXPECT_EQ(named.Naming(), VfoNaming::AB);
}

TEST(RigctldCapsTest, ANewConnectionForgetsWhatTheLastRigctldSaid) {
    RigctldCaps caps;
    caps.Take(Answer(0, {{"Caps dump for model", "3073"}, {"Targetable features", "FREQ MODE"}}));
    caps.TakeVfoName("Main");
    ASSERT_TRUE(caps.ReadsUnselected(RigVfo::A));
    caps.Forget();
    EXPECT_FALSE(caps.Answered());
    EXPECT_FALSE(caps.ReadsUnselected(RigVfo::A));
    EXPECT_EQ(caps.Naming(), VfoNaming::AB);
}

} // namespace
} // namespace tarvex
