#pragma once

#include "core/Exceptions.h"
#include "documents/ports/DocumentWriter.h"

#include <QFile>
#include <QStringList>

// Writes "<ORDER doc_id=... pass=N/>" (N counting the calls) into the file;
// records "<id> <file> <format>".
class FakeDocToXMLFile final : public IDocumentWriter
{
public:
    FakeDocToXMLFile() : m_previous(SetDocumentWriter(this)) {}
    ~FakeDocToXMLFile() override { SetDocumentWriter(m_previous); }

    void DocToXMLFile(int docId, const QString& fileName, bool, const QString& format) override
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Не удалось записать %1").arg(fileName));
        file.write(QStringLiteral("<ORDER doc_id=\"%1\" pass=\"%2\"/>").arg(docId).arg(++passes).toUtf8());
        calls << QStringLiteral("%1 %2 %3").arg(docId).arg(fileName, format);
    }
    // The fake's files have no schema: a refusal, when set, stands for a failed check.
    void CheckExchangeFile(int docId, const QString&) override
    {
        checked << docId;
        if (!refusal.isEmpty())
            throw EInfoException(refusal);
    }

    int passes = 0;
    QStringList calls;
    QList<int> checked;
    QString refusal;

private:
    IDocumentWriter* m_previous;
};
