#include "rig/rigctld/RigctldCommands.h"

#include "rig/RigError.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

TEST(RigctldCommands, NameTheVfoOnlyWhenRigctldWantsVfoArguments) {
    struct Case {
        bool vfoArguments;
        std::vector<std::string> setFreqBWhileOnA, setFreqAWhileOnA;
        std::string split, mode, queryBWhileOnA, queryAWhileOnA;
    };
    const Case cases[] = {
        {false,
         {"+V VFOB", "+F 14075000", "+V VFOA"},
         {"+F 14075000"},
         "+S 1 VFOB",
         "+M PKTUSB 3000",
         "+\\get_vfo_info VFOB",
         "+f"},
        {true,
         {"+F VFOB 14075000"},
         {"+F VFOA 14075000"},
         "+S VFOA 1 VFOB",
         "+M VFOA PKTUSB 3000",
         "+f VFOB",
         "+f VFOA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vfoArguments);
        const RigctldCommands commands(c.vfoArguments, VfoNaming::AB);
        EXPECT_EQ(commands.SetFrequency(RigVfo::B, RigVfo::A, 14075000), c.setFreqBWhileOnA);
        EXPECT_EQ(commands.SetFrequency(RigVfo::A, RigVfo::A, 14075000), c.setFreqAWhileOnA);
        EXPECT_EQ(commands.SetSplit(true, RigVfo::A, RigVfo::B), c.split);
        EXPECT_EQ(commands.SetMode({"PKTUSB", 3000}, RigVfo::A), c.mode);
        EXPECT_EQ(commands.GetFrequency(RigVfo::B, RigVfo::A).line, c.queryBWhileOnA);
        EXPECT_EQ(commands.GetFrequency(RigVfo::A, RigVfo::A).line, c.queryAWhileOnA);
    }
}

TEST(RigctldCommands, VfosAreNamedAsRigctldNamesThemForTheRadio) {
    struct Case {
        VfoNaming naming;
        std::string selectB, splitOnB, queryBWhileOnA;
    };
    const Case cases[] = {
        {VfoNaming::AB, "+V VFOB", "+S 1 VFOB", "+\\get_vfo_info VFOB"},
        {VfoNaming::MainSub, "+V Sub", "+S 1 Sub", "+\\get_vfo_info Sub"},
        {VfoNaming::MainAB, "+V MainB", "+S 1 MainB", "+\\get_vfo_info MainB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectB);
        const RigctldCommands commands(false, c.naming);
        EXPECT_EQ(commands.SetVfo(RigVfo::B), c.selectB);
        EXPECT_EQ(commands.SetSplit(true, RigVfo::A, RigVfo::B), c.splitOnB);
        EXPECT_EQ(commands.GetFrequency(RigVfo::B, RigVfo::A).line, c.queryBWhileOnA);
    }
}

TEST(RigctldCommands, RawCommandsGoOutAsWWithTheReplyEndOrLength) {
    struct Case {
        std::string command;
        int replyLength;
        std::string replyEnd;
        std::string line;
    };
    const Case cases[] = {
        {"EX048;", 9, ";", "+W EX048; ;"},
        {"EX048;", 9, "", "+W EX048; 9"},
        {"EX048075;", 0, "", "+W EX048075; 0"},
        {"#+|,;", 2, ";", "+W #+|,; ;"}, // rigctld passes these on untouched inside an argument
    };
    for (const Case& c : cases)
        EXPECT_EQ(RigctldCommands::SendRaw(c.command, c.replyLength, c.replyEnd), c.line) << c.command;
}

TEST(RigctldCommands, RawCommandsThatCouldSplitTheLineAreRefused) {
    struct Case {
        std::string command;
        int replyLength;
        std::string replyEnd;
    };
    const Case cases[] = {
        {"EX048;\nF 7000000", 9, ";"}, // a second command on its own line
        {"EX048;\r", 9, ";"},          //
        {"EX048; F", 9, ";"},          // a second argument
        {"EX048;\t", 9, ";"},          //
        {std::string("EX\0;", 4), 9, ";"},
        {"\\0x46\\0x41;", 9, ";"}, // rigctld decodes hex escapes
        {"EX048;\x7f", 9, ";"},
        {"EX048;\xe9", 9, ";"},
        {"", 9, ";"},
        {std::string(257, 'A'), 9, ";"},
        {"EX048;", 9, " "},  // reply ends rigctld cannot take
        {"EX048;", 9, "\n"}, //
        {"EX048;", 9, "5"},  // a digit would be read as a length
        {"EX048;", 9, ";;"}, //
        {"EX048;", -1, ""},  //
    };
    for (const Case& c : cases)
        EXPECT_THROW(RigctldCommands::SendRaw(c.command, c.replyLength, c.replyEnd), RigError) << c.command;
}

} // namespace
} // namespace tarvex
