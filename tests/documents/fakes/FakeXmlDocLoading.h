#pragma once

#include "documents/ports/XmlDocLoading.h"
#include "ScopedPort.h"
#include "xml/LoadExceptions.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>

// Loads through the test's function (which answers the new id) and records
// "Load <file name> deny=<0|1> <status>"; refuses every schema check with the
// validation text when one is set.
class FakeXmlDocLoading final : public ScopedPort<IXmlDocLoading, SetXmlDocLoading>
{
public:
    int LoadDocFromXMLFile(const QString& fileName, bool denyDuplicates, const QString& importStatus,
                           const QString&) override
    {
        calls << QStringLiteral("Load %1 deny=%2 %3").arg(QFileInfo(fileName).fileName()).arg(denyDuplicates).arg(importStatus);
        if (!load)
            throw Exception(QStringLiteral("Файл отклонен"));
        return load(fileName);
    }
    void CheckXMLFileAgainstXSD(const QString& xmlFile, const QString& xsdFile) override
    {
        calls << QStringLiteral("Check %1 %2").arg(QFileInfo(xmlFile).fileName(), QFileInfo(xsdFile).fileName());
        if (!validationError.isEmpty())
            throw EValidateErorr(validationError);
    }

    std::function<int(const QString& fileName)> load;
    QString validationError;
    QStringList calls;
};
