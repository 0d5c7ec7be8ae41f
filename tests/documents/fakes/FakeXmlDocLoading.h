#pragma once

#include "documents/codes/ZeltUtils.h"
#include "documents/ports/DocLoader.h"
#include "documents/ports/XsdFileCheck.h"
#include "xml/LoadExceptions.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>

// The XML loader and schema check for its lifetime: loads through the test's
// function (which answers the new id) and records "Load <file name>
// deny=<0|1> <status code>"; refuses every schema check with the validation
// text when one is set. The ports installed before are put back afterwards.
class FakeXmlDocLoading final : public IDocLoader, public IXsdFileCheck
{
public:
    FakeXmlDocLoading() : m_previousLoader(SetDocLoader(this)), m_previousCheck(SetXsdFileCheck(this)) {}
    ~FakeXmlDocLoading() override
    {
        SetXsdFileCheck(m_previousCheck);
        SetDocLoader(m_previousLoader);
    }
    FakeXmlDocLoading(const FakeXmlDocLoading&) = delete;
    FakeXmlDocLoading& operator=(const FakeXmlDocLoading&) = delete;

    int LoadDocFromXMLFile(const QString& fileName, bool denyDuplicates, TDocStatus importStatus, const QString&) override
    {
        const QString status = importStatus == TDocStatus::dsUnknown ? QString() : DocStatusToCode(importStatus);
        calls << QStringLiteral("Load %1 deny=%2 %3").arg(QFileInfo(fileName).fileName()).arg(denyDuplicates).arg(status);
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

private:
    IDocLoader* m_previousLoader;
    IXsdFileCheck* m_previousCheck;
};
