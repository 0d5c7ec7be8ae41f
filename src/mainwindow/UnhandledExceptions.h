#pragma once

#include <exception>
#include <functional>

// Where an exception goes that escapes a command, a button or a timer of the
// workstation's windows: the main window's handler while it is installed,
// else the start-up's report (a box and a log line). A silent abort goes nowhere.
using TExceptionHandler = std::function<void(const std::exception&)>;

// Installs the handler (empty: none) and returns the one installed before.
TExceptionHandler SetUnhandledExceptionHandler(TExceptionHandler handler);
// Hands the exception to the installed handler.
void HandleUnhandledException(const std::exception& e);
// Runs the work; an exception it raises is handed on as above.
void RunGuarded(const std::function<void()>& work);
