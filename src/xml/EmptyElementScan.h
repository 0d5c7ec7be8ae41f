#pragma once

#include <QByteArray>
#include <QtGlobal>

// The empty-element scan: a fast pass over the bytes of an XML text that blanks
// out every element without content, without building a document.
//
// An element counts as having content when a byte of its text other than NUL,
// TAB, LF, CR, blank and "/" lies inside it, or a CDATA section, or an element
// that has content; attributes, comments, processing instructions and
// declarations never count. An empty element is overwritten with blanks from
// its "<" through the ">" that closes it, so an element whose only content was
// such elements is blanked too. The bytes are taken as they are (Windows-1251,
// UTF-8 or any other encoding that writes the markup characters as ASCII).

// One open element of the scan: the position of its "<" and whether nothing
// has been found inside it yet.
struct TNodeInfo
{
    qsizetype Position = 0;
    bool Empty = true;
};

// Blanks out the empty elements of the text in place. More closing than opening
// tags raise Exception "Число закрытий элементов более чем открытий" and leave
// the bytes as they were.
void BlankEmptyElements(QByteArray& bytes);
