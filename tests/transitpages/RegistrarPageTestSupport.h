#pragma once

// What the tests of the registrars' transit pages share: a transit document
// of a descriptor in edit made by the test, the window's parameters of its
// schema type and version (published to the item dialogs as the open
// document's), and the page opened on it as the edit window opens it.
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "editing/window/PageDescription.h"

#include "DialogAnswers.h"
#include "../pages/OrderPageTestSupport.h"

#include <memory>

// A control the checks closed: read-only (as the page shows a disabled field) or disabled.
inline bool Closed(const QWidget* control)
{
    return !control->isEnabled() || control->property("readOnly").toBool();
}

class RegistrarPageTest : public OrderPageTest
{
protected:
    static constexpr const char* kSchemaType = "PARTAD_RCI";
    static constexpr const char* kVersion = "FCDR_13_01";

    struct TransitDoc
    {
        int docId = 0;
        int tranzitId = 0;
    };

    // A transit document of the descriptor in edit with its current version.
    TransitDoc AddTransitDoc(int descriptor)
    {
        const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                                "10:00:00', 'TRANZIT', '1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                              .toInt();
        const int tranzitId =
            Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                  "delivery_timed_out, order_desc_id) values (%1, 'Y', 'N', 'N', 'N', %2) "
                                  "returning tranzit_doc_id")
                       .arg(docId)
                       .arg(descriptor))
                .toInt();
        return {docId, tranzitId};
    }

    // The window's parameters of the document, as its first page publishes them.
    TParamStore& Params(const TransitDoc& doc, bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), doc.docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNI(QStringLiteral("TranzitDocId"), doc.tranzitId);
        params.SetPBNS(QStringLiteral("SchemaType"), QString::fromLatin1(kSchemaType));
        params.SetPBNS(QStringLiteral("Version"), QString::fromLatin1(kVersion));
        return params;
    }

    // The page of the description opened on the document.
    template <class Page>
    std::unique_ptr<Page> OpenPage(const TPageDescription& description, const TransitDoc& doc, bool readOnly = false)
    {
        auto page = std::make_unique<Page>(description);
        page->DocParamStore = &Params(doc, readOnly);
        page->PageIndex = 0;
        page->OpenBodyOrder(doc.docId);
        return page;
    }

    // A dictionary entry of the test's schema type: dictionary, code, name and version.
    void AddDictEntry(const char* dict, const char* code, const char* name, const char* version = kVersion)
    {
        Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = '%1' and kvb_code = '%2' and version = '%3'")
                 .arg(QString::fromLatin1(dict), QString::fromLatin1(code), QString::fromLatin1(version)));
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "partad_name, swift_name, display_order, in_use, schema_type, version, fixed_name, "
                            "base_kvb_code) values ('%1', '%2', '%2', '%3', '%3', '%3', %4, 'Y', '%5', '%6', 'Y', 'N')")
                 .arg(QString::fromLatin1(dict), QString::fromLatin1(code), QString::fromUtf8(name))
                 .arg(++m_dictOrder)
                 .arg(QString::fromLatin1(kSchemaType), QString::fromLatin1(version)));
    }

    TParamStore params;
    RecordingMessageService messages;
    OpenDocument openDocument{QString::fromLatin1(kSchemaType), QString::fromLatin1(kVersion)};

private:
    ScopedMessageService m_messageScope{messages};
    int m_dictOrder = 9000;
};
