#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

// The streaming reader for files too large to hold as one document: libxml2's
// SAX2 parser reads the file in pieces and a content handler rebuilds it as
// text, element by element, handing complete fragments to a hook, so memory
// does not grow with the file.

// Rebuilds elements from the parser's events: an element without child
// elements is reported with its text; an element with children at its first
// child and at its end. Attributes are not kept.
class TSAXCommonHandler
{
public:
    TSAXCommonHandler() = default;

    // An element without child elements has ended, with its text: the
    // character data since the last such element, joined, without characters
    // below code 32, trimmed, and with "&", "<" and ">" escaped.
    std::function<void(const QString& name, const QString& text)> OnTextElement;
    // An element has just received its first child element.
    std::function<void(const QString& name)> OnParentStart;
    // An element that had child elements has ended.
    std::function<void(const QString& name)> OnParentEnd;

    // The parser's events (names are local names).
    void StartDocument();
    void StartElement(const QString& name);
    void Characters(const char* utf8, int length);
    void EndElement(const QString& name);

private:
    struct TOpenElement
    {
        QString name;
        bool noChildYet = true;
    };
    std::vector<TOpenElement> FStack;
    QByteArray FText;
};

// Reads a whole file as a stream. Descendants override ProcessNode to take the
// fragments: it is called before an element with children is opened in Text
// and after it is closed there; the hook reads Text, processes it and empties it.
class TSAXCommonReader
{
public:
    virtual ~TSAXCommonReader() = default;

    // The hook; the base does nothing.
    virtual void ProcessNode(const QString& name, bool isEnd);
    // The hook of an element without child elements, called once it stands
    // in Text, with its text as it stands there (escaped); the base does
    // nothing.
    virtual void ProcessText(const QString& name, const QString& text);
    // Reads the file. A file that cannot be read or is not well-formed, or a
    // hook that fails, raises Exception: the hook's message (empty when the hook
    // did not fail), CR, and the parser's text (code, reason, file, line, position).
    virtual void Parse(const QString& fileName);

    // The XML rebuilt so far and not yet taken by the hook.
    QString Text;
    // The message of the last exception the hook raised.
    QString LastHookError;
};
