#pragma once

#include "SaleAgreementTestSupport.h"

#include "core/data/ZeltTrans.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

// The participant form (descriptor 323) and the marking of resources
// (descriptor 397) on the chain's database: transit documents of either
// format version with their body rows, written, checked against the schema
// of their version and read back by the converters of the registry.
class CrediFormTest : public SaleAgreementTest
{
protected:
    // The schema keys of the credit-deal formats 1.0 and 2.0.
    static constexpr int kSchema1 = 9;
    static constexpr int kSchema2 = 15;
    // The document versions of the participant form in format 1.0 and 2.0
    // and of the marking of resources.
    static constexpr int kFormVersion1 = 54;
    static constexpr int kFormVersion2 = 105;
    static constexpr int kMarkVersion = 100;

    // The file of the text replaced once by another; the test fails when the
    // text is not in the file.
    QString Replaced(const QString& name, const QString& body, const QString& from, const QString& to)
    {
        QString text = body;
        const qsizetype at = text.indexOf(from);
        EXPECT_GE(at, 0) << from.toStdString();
        if (at >= 0)
            text.replace(at, from.size(), to);
        return WriteText(name, text);
    }

    // The new transit document of the descriptor and document version the
    // file is read into by the converter of the class; its version's id.
    int LoadNew(const QString& className, const QString& file, int orderDescId, int docVersionId, int* doc = nullptr)
    {
        int version = 0;
        const int loaded = AddRegistrarDoc(orderDescId, docVersionId, version);
        Unloader(className)->LoadFromFile(file, loaded, version);
        if (doc)
            *doc = loaded;
        return version;
    }

    // The new document's number and date become those of the source, so that
    // both are written with one header.
    void SameHeader(int source, int doc)
    {
        Bound(QStringLiteral("update documents set (doc_num, doc_date) = (select doc_num, doc_date from documents "
                             "where doc_id = ?) where doc_id = ?"),
              {source, doc});
    }

    // The transit version's originator and recipient.
    void SetParties(int version)
    {
        Bound(QStringLiteral("update tranzit_docs set originator_code = 'MC0001200000', recipient_code = 'NDC000000000' "
                             "where tranzit_doc_id = ?"),
              {version});
    }

    // The error of the load of the file into a new document, "(no error)"
    // when it loads, inside a transaction of the thread as the document
    // manager loads; tables holds what the tables were before and after.
    QString LoadError(const QString& className, const QString& file, int orderDescId, int docVersionId,
                      const std::function<QString()>& tables, QString& before, QString& after)
    {
        int version = 0;
        const int doc = AddRegistrarDoc(orderDescId, docVersionId, version);
        before = tables();
        const QString error =
            ErrorOf([&] { InThreadTransaction([&] { Unloader(className)->LoadFromFile(file, doc, version); }); });
        after = tables();
        return error;
    }
};
