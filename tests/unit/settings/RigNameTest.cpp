#include "settings/RigName.h"

#include <gtest/gtest.h>
#include <string>

namespace tarvex {
namespace {

TEST(RigNameTest, NamesThatAFileNameHoldsOnEverySystemPass) {
    const std::string names[] = {
        "IC-7300",
        "FT-991 shack",
        "x",
        "Jiří 山田",                // letters of several scripts
        "a.b..c",                   // dots inside
        "-leading-dash",            // taken as the option's value, not an option
        std::string(64, 'n'),       // the longest
        "ü" + std::string(63, 'n'), // characters are counted, not bytes
        "CON",                      // a reserved device name only as a whole file name
    };
    for (const std::string& name : names)
        EXPECT_EQ(RigNameProblem(name), std::nullopt) << name;
}

TEST(RigNameTest, EachFaultIsNamed) {
    struct Case {
        std::string name;
        const char* problem;
    };
    const Case cases[] = {
        {"", "The rig name is empty: --rig-name needs a name, such as --rig-name IC-7300"},
        {std::string(65, 'n'), "The rig name is 65 characters long; it may have at most 64"},
        {std::string(65, 'n') + "/", "The rig name is 66 characters long; it may have at most 64"},
        {"a/b", "The rig name holds \"/\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"../up", "The rig name holds \"/\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"a\\b", "The rig name holds \"\\\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"C:", "The rig name holds \":\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"<a>", "The rig name holds \"<\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"a>b", "The rig name holds \">\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"say \"hi\"",
         "The rig name holds \"\"\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"a|b", "The rig name holds \"|\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"a?", "The rig name holds \"?\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"a*", "The rig name holds \"*\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {"line\nbreak", "The rig name holds a control character, which a file name cannot hold"},
        {"tab\t", "The rig name holds a control character, which a file name cannot hold"},
        {std::string("nul\0x", 5), "The rig name holds a control character, which a file name cannot hold"},
        {"del\x7f", "The rig name holds a control character, which a file name cannot hold"},
        {"c1\xc2\x85", "The rig name holds a control character, which a file name cannot hold"},
        {".", "The rig name may not begin or end with a space or a dot"},
        {"..", "The rig name may not begin or end with a space or a dot"},
        {".hidden", "The rig name may not begin or end with a space or a dot"},
        {"end.", "The rig name may not begin or end with a space or a dot"},
        {" lead", "The rig name may not begin or end with a space or a dot"},
        {"trail ", "The rig name may not begin or end with a space or a dot"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RigNameProblem(c.name).value_or("(accepted)"), c.problem) << c.name;
}

} // namespace
} // namespace tarvex
