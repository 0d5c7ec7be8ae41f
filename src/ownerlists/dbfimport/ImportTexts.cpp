/*
 * Finds, joins and compares texts, counting list indexes from 0 and text positions from 1.
 */
#include "ownerlists/dbfimport/ImportTexts.h"

int LastPos(const QString& substring, const QString& text)
{
    if (substring.isEmpty())
        return 0;
    const qsizetype at = text.lastIndexOf(substring);
    // For "ab" in "abcab" the index is 3 and 3 + 2 gives 5, the last character counted from 1.
    return at < 0 ? 0 : int(at + substring.size());
}

QString JoinTexts(const QStringList& texts, int lastIndex, const QString& separator)
{
    return texts.mid(0, qMax(0, qMin(lastIndex + 1, int(texts.size())))).join(separator);
}

bool TextInList(const QString& text, const QStringList& texts, int lastIndex)
{
    for (int i = 0; i <= lastIndex && i < texts.size(); ++i)
        if (texts.at(i) == text)
            return true;
    return false;
}
