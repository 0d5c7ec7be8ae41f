// The rest-disclosure summary of an order 62 worked on in the program as
// InstallProgram() assembles it: a list of version 3 loaded from its file as
// the user loads orders, changing an earlier list of a corporate action that
// another order has already disclosed in part, copied and worked on in the
// edit window. The order's page shows in its summary that order and what it
// leaves undisclosed, a security is added through the item dialog, the
// totals are computed, and the document saves and is written to a file the
// orders' schema takes.
#include "DialogAnswers.h"
#include "LoadedOrder62.h"
#include "Order62PageWalk.h"
#include "ProgramWalkSupport.h"
#include "TempDir.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/SelectCode.h"
#include "editing/window/EditOrder.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/OlSummary.h"
#include "ownerlists/editor/OlSummaryItem.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/Order62Sets.h"
#include "pages/corporate-actions/ownerlists/Order62Page.h"
#include "xml/XMLDocHelper.h"
#include "xml/XsdValidation.h"
#include "xml/docs/DocToXML.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTableWidget>

namespace {

class OwnerListSummaryJourney : public ProgramWalkWithUpdateLibrary
{
protected:
    void SetUp() override
    {
        ProgramWalkWithUpdateLibrary::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(kOwnerListFormatThreeInUse);
    }

    // The corporate action, the account's reported rest of SEC62 and an
    // executed order of it that disclosed 40; the corporate action's id.
    int AddCorpActionWithAnOrder()
    {
        const int caDoc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (now(), 'CORPACT', "
                                                "'CA-S62', 'OLPROGRESS', 'WORK', 'N', 'Y') returning doc_id"))
                              .toInt();
        const int id = Scalar(QStringLiteral("select coalesce(max(corp_action_id), 0) + 1 from ol_corp_actions")).toInt();
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference, corp_action_code) values (%1, %2, "
                            "'CA-S62', 'J62A')")
                 .arg(id)
                 .arg(caDoc));
        Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "security_c, short_name, state_regi, rest) values ((select coalesce(max(ol_carest_id), 0) + 1 "
                            "from ol_corp_action_rests), %1, '1', '12345', 'SEC62', 'Бумага 62', 'RN-62', '150')")
                 .arg(id));
        // The corporate action's notification.
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, corp_add_t, transf_pro) values (%1, %2, "
                            "'1', 'N')")
                 .arg(caDoc)
                 .arg(id));
        // SEC62 in whole securities and in tenths.
        Exec(QStringLiteral("insert into securities (security_c, short_name, state_regi, isactive) select 'SEC62', "
                            "'Бумага 62', 'RN-62', 'Y' where not exists (select 1 from securities where security_c = "
                            "'SEC62')"));
        Exec(QStringLiteral("insert into securities (security_c, short_name, state_regi, isactive, "
                            "integer_part_fi_kvb_code, denominator) values ('SEC62F', 'Десятые 62', 'RN-62F', 'Y', "
                            "'SEC62', 10)"));
        const int other = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (timestamp '2026-03-11 "
                                                "10:00:00', 'ORDER', 'OTHER-62', 'EXECUTE', 'WORK', 'N', 'Y') "
                                                "returning doc_id"))
                              .toInt();
        Exec(QStringLiteral("insert into ol_order62 (doc_id, corp_action_id, account_code, message_function) values "
                            "(%1, %2, '12345', 'NEWM')")
                 .arg(other)
                 .arg(id));
        Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, security_code, rest, added, "
                            "deleted) values ((select coalesce(max(ol_order62_rest_id), 0) + 1000 from "
                            "ol_order62_rest), %1, 'SEC62', '150', '40', '0')")
                 .arg(other));
        return id;
    }

    // OK pressed in the item dialog: empty when it closed, else the texts it showed.
    QString Confirmed(QDialog& dialog, QPushButton& ok)
    {
        const qsizetype shown = MessageTexts().size();
        ok.click();
        QApplication::processEvents();
        if (!dialog.isVisible())
            return QString();
        return QStringLiteral("stays open: ") + MessageTexts().mid(shown).join(QLatin1Char('/'));
    }

    static void Picture(QWidget& widget, const char* name)
    {
        const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(QLatin1String(name))));
    }

    TempDir m_files;
};

// A list of changes of version 3 for the corporate action, loaded as the
// user loads orders and copied as he copies it; the copy opens in the
// program's edit window on the order's page. Its summary shows the other
// order of the corporate action and what it leaves undisclosed; "Добавить"
// there opens the item dialog, where the tenths of SEC62 are chosen in the
// code's selection dialog and 20 of them typed; OK in the edit window saves
// the order, and the document written keeps to the orders' schema.
TEST_F(OwnerListSummaryJourney, TheSummaryShowsTheOtherOrdersTakesASecurityAndSaves)
{
    const QString order62 = OwnerListFileOfCorpAction(
        m_files.file(QStringLiteral("order62.xml")), QStringLiteral("S-62"), QStringLiteral("CA-S62"),
        QStringLiteral("AMND"),
        QStringLiteral("<register_list><register_list_category>ADD</register_list_category><shareholder>"
                       "<shareholder_id><id>SH1_1</id></shareholder_id>"
                       "<account_dtls><account_id><id>SH1_01</id></account_id><account_type>01</account_type></account_dtls>"
                       "<shareholder_info><shareholder_dtls><id><id>SH1</id></id><name>Петров Пётр Петрович</name>"
                       "<individual_or_entity>INDV</individual_or_entity></shareholder_dtls></shareholder_info>"
                       "<security_balances><security_balance><security><proprietary_security_code><id>SEC62</id>"
                       "<issuer>TESK</issuer></proprietary_security_code></security><total><units>100</units></total>"
                       "</security_balance></security_balances></shareholder></register_list>"));
    const QString written = m_files.file(QStringLiteral("written.xml"));
    AddCorpActionWithAnOrder();
    QString loadFailure;
    int copy = 0;
    bool modern = false;
    bool accountChosen = false;
    QStringList otherOrders;
    QString otherTotals;
    bool panelShown = false;
    bool itemOpened = false;
    QString itemConfirmed = QStringLiteral("(not confirmed)");
    QStringList chosen;
    QString added;
    QString whole;
    TReopenedOrder62 reopened;
    QStringList asked;
    QStringList stayedOpen;
    QStringList leftWaiting;
    Walk([&](TfrmMain&) {
        const TLoadedOrder62 loaded = LoadOrder62(db(), order62, "S-62");
        if (!loaded.failure.isEmpty()) {
            loadFailure = loaded.failure;
            return;
        }
        ASSERT_NE(loaded.doc, 0);
        ModalWatch watch(90000);
        const int shownBefore = int(MessageTexts().size());
        copy = InCopyOnPage(
            loaded.doc,
            [&](TfrmEditOrder&, TfrmOrder62View& page) {
                TDBOrder62* order = CurrentDBOrder62();
                ASSERT_NE(order, nullptr);
                modern = order->IsModern62Order();
                // The order linked to its account's rests of the corporate action.
                accountChosen = AccountChosenOnPage<Tfrm_SelectCode>(*page.edDepoAcc1, QStringLiteral("12345"));
                TfrmOlSummary& summary = *page.frmOlSummary;
                for (const auto& o : summary.tbOrder())
                    otherOrders << o.docInfo + QLatin1Char(':') + o.messageFunction + QLatin1Char(':') + o.add;
                for (const auto& s : summary.tbSecurity())
                    otherTotals += s.securityCode + QLatin1Char(':') + s.rest + QLatin1Char(':') + s.totalAdd +
                                   QLatin1Char(':') + s.total;
                panelShown = summary.pOtherOrder->isVisible();
                Picture(page, "ol-summary-journey.png");
                // The directory's data are taken; then 2 whole securities less.
                messages.Answer(IDYES);
                messages.Answer(IDYES);
                itemOpened = Answered<TfrmSummaryItem>(
                    [&](TfrmSummaryItem& item) {
                        if (Chosen(*item.edSecurityCode, QStringLiteral("SEC62F")))
                            chosen << QStringLiteral("SEC62F");
                        TypeLine(*item.edRest, QStringLiteral("20"));
                        Picture(item, "ol-summary-item-journey.png");
                        itemConfirmed = Confirmed(item, *item.btOk);
                    },
                    [&] { summary.bt_Add->click(); });
                TDataSetClone& rests = order->tblClone(o62OrderRest);
                if (rests.Locate(QStringLiteral("security_code"), QStringLiteral("SEC62F")))
                    added = rests.FieldByName(QStringLiteral("state_regi")).AsString() + QLatin1Char(':') +
                            rests.FieldByName(QStringLiteral("total")).AsString();
                if (rests.Locate(QStringLiteral("security_code"), QStringLiteral("SEC62")))
                    whole = rests.FieldByName(QStringLiteral("rest")).AsString() + QLatin1Char(':') +
                            rests.FieldByName(QStringLiteral("total")).AsString();
            },
            [this] { return MessageTexts(); }, stayedOpen);
        asked = MessageTexts().mid(shownBefore);
        // The saved copy opened again from the list.
        if (copy)
            reopened = ReopenedOrder62(copy);
        leftWaiting = watch.closed;
        if (copy)
            DocToXMLFile(copy, written, false, QStringLiteral("XML"));
    });
    ASSERT_TRUE(loadFailure.isEmpty()) << loadFailure.toStdString();
    EXPECT_EQ(leftWaiting, QStringList());
    ASSERT_NE(copy, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(stayedOpen, QStringList());
    EXPECT_TRUE(accountChosen);
    EXPECT_TRUE(modern) << "a list of version 3 under a corporate action is a modern order";
    EXPECT_TRUE(otherOrders.contains(QStringLiteral("№ OTHER-62 от 11.03.2026:NEWM:40")))
        << otherOrders.join(QLatin1Char('\n')).toStdString();
    // 150 reported, 40 disclosed by the other order: 110 left to this one.
    EXPECT_EQ(otherTotals, QStringLiteral("SEC62:150:40:110"));
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(itemOpened);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("SEC62F")});
    EXPECT_EQ(itemConfirmed, QString());
    ASSERT_GE(asked.size(), 2) << asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked.at(0), QStringLiteral("Обновить реквизиты бумаги из справочника?"));
    EXPECT_EQ(asked.at(1), QStringLiteral("Уменьшить количество целых ценных бумаг \"SEC62 - Бумага 62\" на \"2\" шт., "
                                             "согласно введённым дробным бумагам \"SEC62F - Десятые 62\" в количестве "
                                             "\"20\" шт.?"))
        << asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(added, QStringLiteral("RN-62F:20")) << added.toStdString();
    // 150 reported, 2 whole securities less for the 20 tenths, 40 disclosed
    // by the other order and the owner's 100 by this one: 8 left undisclosed.
    EXPECT_EQ(whole, QStringLiteral("148:8")) << whole.toStdString();
    // Opened again, the summary shows the rests saved, and nothing has changed.
    EXPECT_TRUE(reopened.shown);
    EXPECT_EQ(reopened.summary, (QStringList{QStringLiteral("SEC62:8"), QStringLiteral("SEC62F:20")}))
        << reopened.summary.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(reopened.modified);
    EXPECT_EQ(Column(QStringLiteral("select total_rest from ol_order62 where doc_id = %1").arg(copy)),
              QStringLiteral("SEC62 8, SEC62F 20"));
    // Saved: the rows the dialog added, with their totals.
    EXPECT_TRUE(Column(QStringLiteral("select string_agg(security_code || ':' || coalesce(rest, '-') || ':' || "
                                      "coalesce(total, '-'), ',' order by security_code) from ol_order62_rest where "
                                      "doc_id = %1")
                           .arg(copy))
                    .contains(QStringLiteral("SEC62F:20:20")));
    TXMLParseError error;
    const std::shared_ptr<const TCompiledSchema> schema =
        CompileSchema(WriteDescriptorSchema(503, m_files.file(QStringLiteral("schema503.xsd"))), error);
    ASSERT_TRUE(schema) << error.Reason.toStdString();
    TXMLDocHelper xml;
    xml.LoadFromFile(written);
    EXPECT_EQ(schema->Validate(xml.Intf()).Reason, QString()) << schema->Validate(xml.Intf()).Reason.toStdString();
}

} // namespace
