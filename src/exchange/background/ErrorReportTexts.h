#pragma once

#include <QString>

#include <exception>

// The texts of the main window's handler of unhandled exceptions, in the
// order it uses them.

// The message, apostrophes turned into double quotes; a known text in it puts
// its explanation first, then the message and the exception's class name,
// each on a line of its own ("\r").
QString FormatExceptionForReport(const std::exception& e);
// False for missing rights and for a crypto failure that says never mind.
bool ShouldReportException(const std::exception& e);
// The text, a rule line, the program's version, the database's version and
// the server (both empty when the calling thread's connection is closed).
QString FormatInternalErrorReport(const QString& text);
