#pragma once

// The counterparty transfer pages on a copy of the chain's database: two
// depositors and a counterparty with accounts and sections (one of type 37),
// securities, and a page opened on an order of the test's own as the edit
// window opens it, in a page list of the document.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/frames/SecList.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-accounts/Order170Page.h"
#include "pages/orders-accounts/Order170Pages.h"

#include "OrderPageTestSupport.h"

#include <memory>

class Order170PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T17DEP1', 'Депонент один', 'Y', 'Y', 'N'), ('T17DEP2', 'Депонент два', 'Y', 'N', 'N'), "
            "('T17CON', 'Контрагент', 'Y', 'N', 'N');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'T17DEP1'), "
            "('MS0000000033', 'T17DEP2'), ('MS0000000055', 'T17CON');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T17DEP1', 'MS0000000011', '00000000000000001', '17000001'), "
            "('T17DEP2', 'MS0000000033', '00000000000000003', '17000003'), "
            "('T17DEP2', 'MS0000000033', '37000000000000003', '17000037');"
            "insert into securities (security_c, short_name, dc, isactive) values ('S17A', 'Бумага А', 'KVB', 'Y'), "
            "('S17B', 'Бумага Б', 'KVB', 'Y')"));
    }

    // A document of the descriptor in EDIT with its orders row.
    int NewOrder(int descriptor)
    {
        docId = AddEditOrder(descriptor, QStringLiteral("17"));
        return docId;
    }

    // The body row stored for the order, with the columns given ("col = value, ...").
    void StoreBody(const QString& assignments)
    {
        Exec(QStringLiteral("insert into order170 (doc_id) values (%1)").arg(docId));
        if (!assignments.isEmpty())
            Exec(QStringLiteral("update order170 set %1 where doc_id = %2").arg(assignments).arg(docId));
    }

    void AddLine(const QString& code, const QString& direction = QStringLiteral("N"))
    {
        Exec(QStringLiteral("insert into order_sec (doc_id, sec_dir, sec_code, quantity) values (%1, '%2', '%3', 10)")
                 .arg(docId)
                 .arg(direction, code));
    }

    // The page of the identifier opened on the order of the type, in the document's page list.
    std::unique_ptr<TfrmOrder170BaseView> Open(const char* id, const char* orderType, bool readOnly = false,
                                               const QString& initiator = QStringLiteral("T17DEP1"))
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        params.SetPBNS(QStringLiteral("Initiator"), initiator);
        params.SetPBNS(QStringLiteral("OrderType"), QString::fromLatin1(orderType));
        auto page = std::make_unique<TfrmOrder170BaseView>(Order170Description(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->UID = QString::fromLatin1(id);
        page->BodyList = &pages;
        pages.Add(page.get());
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // The check run of the page from an empty error list; the texts reported (without page indexes).
    QStringList Check(TfrmBaseOrderView& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const QString& text : Reported())
            texts << text.section(QStringLiteral(" @"), 0, 0);
        return texts;
    }

    // The controls the error of the text names.
    static QList<QWidget*> ControlsOf(const QString& text)
    {
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            if (info.Description == text) {
                QList<QWidget*> controls;
                for (const auto& control : dynamic_cast<const TDefaultErrorInfo&>(info).ResponsibleControls())
                    controls << control.data();
                return controls;
            }
        return {};
    }

    // A body field's text as the page holds it.
    static QString Field(TfrmBaseOrderView& page, const char* name)
    {
        return page.tblOrder().FieldByName(QString::fromLatin1(name)).AsString();
    }

    QString Body(const QString& expression)
    {
        return Column(QStringLiteral("select %1 from order170 where doc_id = %2").arg(expression).arg(docId));
    }

    int docId = 0;
    TParamStore params;
    TOrderViewList pages;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};
