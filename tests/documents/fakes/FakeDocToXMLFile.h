#pragma once

#include "core/Exceptions.h"
#include "documents/ports/DocToXMLFile.h"

#include <QFile>
#include <QStringList>

// Writes "<ORDER doc_id=... pass=N/>" (N counting the calls) into the file;
// records "<id> <file> <format>".
class FakeDocToXMLFile final : public IDocToXMLFile
{
public:
    FakeDocToXMLFile() : m_previous(SetDocToXMLFile(this)) {}
    ~FakeDocToXMLFile() override { SetDocToXMLFile(m_previous); }

    void DocToXMLFile(int docId, const QString& fileName, bool, const QString& format) override
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Не удалось записать %1").arg(fileName));
        file.write(QStringLiteral("<ORDER doc_id=\"%1\" pass=\"%2\"/>").arg(docId).arg(++passes).toUtf8());
        calls << QStringLiteral("%1 %2 %3").arg(docId).arg(fileName, format);
    }

    int passes = 0;
    QStringList calls;

private:
    IDocToXMLFile* m_previous;
};
