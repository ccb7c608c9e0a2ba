#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace tarvex {

struct RigLinkSettings;

// How rigctld and rigctl are told which radio to open: the settings' model, serial device and speed.
QStringList HamlibRadioArguments(const RigLinkSettings& settings);

// The rigctld to run: the program the operator chose (a path; for a Hamlib built beside the distribution's),
// or the one on PATH when none is chosen. Empty when it cannot be run.
QString RigctldProgram(const std::string& chosen);
// rigctl of the same Hamlib: the one beside the chosen rigctld when it is there, else the one on PATH.
// Empty when there is none.
QString RigctlProgram(const std::string& chosenRigctld);
// Why RigctldProgram found nothing to run, as the operator reads it.
QString RigctldMissingProblem(const std::string& chosen);

} // namespace tarvex
