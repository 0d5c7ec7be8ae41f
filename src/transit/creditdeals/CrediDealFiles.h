#pragma once

#include "xml/XMLDocHelper.h"

#include <QString>

#include <memory>

// The temporary files of the deal processing: each registered under the key
// of its step and deleted, with the key's others, when the step ends.

// Deletes the key's files when the scope ends, also on failure.
class TGarbageScope
{
public:
    explicit TGarbageScope(QString key) : FKey(std::move(key)) {}
    ~TGarbageScope();
    TGarbageScope(const TGarbageScope&) = delete;
    TGarbageScope& operator=(const TGarbageScope&) = delete;
    const QString& Key() const { return FKey; }

private:
    QString FKey;
};

// The path of the name in the program's temporary folder (made when missing),
// an earlier file of that name deleted and the path registered under the key.
QString DealTempFile(const QString& name, const QString& key);

// The document's exchange file written to "~cdfile<id>.xml" and parsed
// without validation; a file that does not parse raises the text.
std::unique_ptr<TXMLDocHelper> ParsedDealDoc(int docId, const QString& key, const QString& parseError);

// The text of the first element at the path (any depth); empty when absent.
QString DealText(TXMLDocHelper& xml, const QString& path);

// The letter's HTML file (its stored file of relation DOC_BINARY) in the
// temporary folder; empty when it has none.
QString LetterFile(int docId, const QString& key);
