// The simulated radio's CAT answers: rigctld's FT-991 backend relies on exactly these forms.

#include "tools/catsim/Ft991Radio.h"

#include <gtest/gtest.h>

namespace tarvex::catsim {
namespace {

TEST(YaesuRadio, AnswersTheCatSubsetInOrder) {
    Ft991Radio radio;
    const std::pair<const char*, const char*> exchanges[] = {
        {"ID", "ID0570;"},
        {"FA", "FA014074000;"},
        {"FB007000000", ""},
        {"FB", "FB007000000;"},
        {"FA1", "?;"},
        {"FT", "FT0;"},
        {"RI6", "RI60;"},
        {"FT3", ""},
        {"FT", "FT1;"},
        {"RI6", "RI61;"},
        {"RI7", "RI71;"},
        {"RI8", "?;"},
        {"MD0", "MD02;"},
        {"MD01", ""},
        {"MD0", "MD01;"},
        {"EX0321", ""},
        {"EX032", "EX0321;"},
        {"EX048", "EX048050;"},
        {"EX048075", ""},
        {"EX048", "EX048075;"},
        {"EX048101", "?;"},
        {"EX04875", "?;"},
        {"EX999", "?;"},
        {"XX", "?;"},
        {"IF", "IF001014074000+000000100000;"},
    };
    for (const auto& [command, reply] : exchanges)
        EXPECT_EQ(radio.HandleCat(command), reply) << command;
    EXPECT_EQ(radio.StateLine(),
              "freqA=14074000 freqB=7000000 vfo=A txvfo=B split=on modeA=1 modeB=2 power=075");
}

TEST(YaesuRadio, OperatorActionsChangeTheState) {
    Ft991Radio radio;
    for (const char* action : {"dial B 21074000", "split on", "vfo B", "mode B 3", "power 5"})
        EXPECT_EQ(radio.HandleControl(action), "ok") << action;
    EXPECT_EQ(radio.HandleControl("state"),
              "freqA=14074000 freqB=21074000 vfo=B txvfo=A split=on modeA=2 modeB=3 power=005");
    for (const char* bad : {"", "dial C 1", "dial A -5", "power 101", "mode A Z", "fly"})
        EXPECT_EQ(radio.HandleControl(bad).rfind("error: ", 0), 0u) << bad;
}

} // namespace
} // namespace tarvex::catsim
