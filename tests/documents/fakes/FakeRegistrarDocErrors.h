#pragma once

#include "documents/ports/RegistrarDocErrors.h"
#include "ScopedPort.h"
#include "xml/XMLDocHelper.h"

#include <QStringList>

// The stored results are the test's texts; each result (and the added
// recipient's error) is written as an element "result".
class FakeRegistrarDocErrors final : public ScopedPort<IRegistrarDocErrors, SetRegistrarDocErrors>
{
public:
    int WriteTo(int tranzitDocId, const QString& recipientError, TXMLDocHelper& xml, _xmlNode* parent) override
    {
        tranzitDocIds << tranzitDocId;
        QStringList all = stored;
        if (!recipientError.isEmpty())
            all << recipientError;
        for (const QString& text : all)
            xml.AppendChild(parent, QStringLiteral("result"), text);
        return all.size();
    }

    QStringList stored;
    QList<int> tranzitDocIds;
};
