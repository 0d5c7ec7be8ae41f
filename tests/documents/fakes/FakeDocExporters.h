/*
 * Derives a predictable exchange file name from the document id alone, so id 7 gives ORD7.xml, and
 * puts back the displaced exporters on destruction.
 */
#pragma once

#include "documents/ports/DocExporters.h"

// Names every document's exchange file "ORD<id>.xml".
class FakeDocExporters final : public IDocExporters
{
public:
    FakeDocExporters() : m_previous(SetDocExporters(this)) {}
    ~FakeDocExporters() override { SetDocExporters(m_previous); }

    QString GetEDFFileName(int docId) override { return QStringLiteral("ORD%1.xml").arg(docId); }

private:
    IDocExporters* m_previous;
};
