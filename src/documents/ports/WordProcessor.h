#pragma once

#include <QString>

// The word processor as information letters in RTF or Word format are shown
// and printed. The main window installs its stand-in at start; until then
// every call fails naming what is missing.
class IWordProcessor
{
public:
    virtual ~IWordProcessor() = default;
    // Opens the file read-only and prints it and closes it without saving
    // (print), or leaves it open for the user.
    virtual void OpenDocument(const QString& fileName, bool print) = 0;
};

IWordProcessor& WordProcessor();
// Installs the word processor (null: none) and returns the one installed before.
IWordProcessor* SetWordProcessor(IWordProcessor* processor);
