#pragma once

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "pages/orders-accounts/Order10Page.h"
#include "pages/orders-accounts/Order10Pages.h"

#include "../editing/EditingTestSupport.h"

#include <QCoreApplication>
#include <QFocusEvent>

#include <memory>

// Transfer orders on a copy of the chain's database: a document of the
// test's own with its orders row, depositors with accounts and sections (one
// code holding an apostrophe), and a page opened on it as the edit window
// opens one.
class Order10PageTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into account_types (account_type, description) values ('S', 'Собственный') "
            "on conflict do nothing;"
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T10DEP1', 'Депонент один', 'Y', 'Y', 'N'), ('T10DEP2', 'Депонент два', 'Y', 'N', 'N'), "
            "('T10''QUOTE', 'С апострофом', 'Y', 'N', 'N'), ('T10TRUST', 'Доверитель', 'N', 'N', 'Y');"
            "insert into accounts (account_code, person_code, account_type) values "
            "('MS0000000011', 'T10DEP1', 'S'), ('MS0000000022', 'T10DEP1', null), "
            "('MS0000000033', 'T10DEP2', null), ('MS0000000044', 'T10''QUOTE', null);"
            "insert into sections (person_code, account_code, section_code) values "
            "('T10DEP1', 'MS0000000011', '00000000000000001'), ('T10DEP1', 'MS0000000022', '00000000000000002'), "
            "('T10DEP2', 'MS0000000033', '00000000000000003'), "
            "('T10''QUOTE', 'MS0000000044', '00000000000000004')"));
        docId = AddOrder();
    }

    // A new order document with its orders row; its id.
    int AddOrder()
    {
        const int id = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                             "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                             "10:00:00', 'ORDER', '1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                           .toInt();
        Exec(QStringLiteral("insert into orders (doc_id) values (%1)").arg(id));
        return id;
    }

    // Stored securities lines of the order with these codes.
    void AddLines(const QStringList& codes)
    {
        for (const QString& code : codes)
            Exec(QStringLiteral("insert into order_sec (doc_id, sec_code, quantity) values (%1, '%2', 10)")
                     .arg(docId)
                     .arg(code));
    }

    // The page of the description ("10": the base page) opened on the order
    // (read-only when asked) for the receiver and initiator, with defaults
    // asked for.
    std::unique_ptr<TfrmOrder10Page> Open(const char* id, bool readOnly = false,
                                          const QString& receiver = QStringLiteral("KVB000000000"),
                                          const QString& initiator = QStringLiteral("T10DEP1"))
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), receiver);
        params.SetPBNS(QStringLiteral("Initiator"), initiator);
        auto page = std::make_unique<TfrmOrder10Page>(Order10Description(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // A body field's text.
    template <class Page>
    static QString Field(Page& page, const char* name)
    {
        return page.tblOrder().FieldByName(QString::fromLatin1(name)).AsString();
    }

    // The user enters the edit (it gets the focus).
    static void Enter(TCodeEdit& edit)
    {
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit.Edit(), &focusIn);
    }

    // The check run of the page from an empty error list; the texts reported.
    template <class Page>
    QStringList Check(Page& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Reported();
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};
