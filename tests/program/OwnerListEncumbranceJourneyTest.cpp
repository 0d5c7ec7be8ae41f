// Owner lists of order 62 worked on in the program as InstallProgram()
// assembles it, each loaded from its file of version 3 as the user loads
// orders and copied, the copy open in the edit window on the order's page: a
// shareholder's encumbrance with its pledgee and a part of his balance in
// delivery made through his client dialog in the page's owner-list editor,
// typed and chosen as the user does it; and the editor's table, frames and
// check over the list, an owner corrected in his questionnaire. Each order
// saves with OK, and the document written to its file validates against the
// orders' schema.
#include "DialogAnswers.h"
#include "LoadedOrder62.h"
#include "Order62PageWalk.h"
#include "ProgramWalkSupport.h"
#include "TempDir.h"

#include "core/Exceptions.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/DataSetClone.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/EditOrderRuler.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/SelectCode.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParams.h"
#include "editing/window/EditOrder.h"
#include "ownerlists/editor/BlockTypeListFrame.h"
#include "ownerlists/editor/BlockTypeVer13_01Form.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/OlAnketa.h"
#include "ownerlists/editor/OlAnketaFiz.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/editor/SelectFromDirectory.h"
#include "editing/controls/DBControls.h"
#include "ownerlists/editor/OlAllSecBalances.h"
#include "ownerlists/editor/OlBlocked.h"
#include "ownerlists/editor/OlBlockedItem.h"
#include "ownerlists/editor/OlFrozen.h"
#include "ownerlists/editor/OlFrozenItem.h"
#include "ownerlists/model/DBOrder62.h"
#include "xml/XMLDocHelper.h"
#include "xml/XsdValidation.h"
#include "xml/docs/DocToXML.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

class OwnerListEncumbranceJourney : public ProgramWalkWithUpdateLibrary
{
protected:
    void SetUp() override
    {
        ProgramWalkWithUpdateLibrary::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(kOwnerListFormatThreeInUse);
    }

    // The owner list's file of version 3, a new list for the corporate
    // action CA-62, with one shareholder holding 100 securities and nothing
    // encumbered yet.
    QString OwnerListOfOneFile()
    {
        return OwnerListFileOfCorpAction(m_files.file(QStringLiteral("order62.xml")), QStringLiteral("E-62"),
                                QStringLiteral("CA-62"), QStringLiteral("NEWM"),
                                  QStringLiteral(
                                      "<register_list><register_list_category>ADD</register_list_category><shareholder>"
                                      "<shareholder_id><id>SH1_1</id></shareholder_id>"
                                      "<account_dtls><account_id><id>SH1_01</id></account_id><account_type>01</account_type></account_dtls>"
                                      "<shareholder_info><shareholder_dtls><id><id>SH1</id></id><name>Петров Пётр Петрович</name>"
                                      "<individual_or_entity>INDV</individual_or_entity></shareholder_dtls></shareholder_info>"
                                      "<security_balances><security_balance><security><proprietary_security_code><id>SEC62</id>"
                                      "<issuer>TESK</issuer></proprietary_security_code></security><total><units>100</units></total>"
                                      "</security_balance></security_balances></shareholder></register_list>"));
    }

    // A corporate action of the list's account reporting its rest of the
    // security, whose rests of type "2" are the depo debit orders of that
    // account and security; its id.
    int AddCorpActionWithDebitOrder()
    {
        const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (now(), 'CORPACT', 'CA-62', "
                                                "'OLNEW', 'WORK', 'N', 'Y') returning doc_id"))
                              .toInt();
        const int id = Scalar(QStringLiteral("select coalesce(max(corp_action_id), 0) + 1 from ol_corp_actions")).toInt();
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference) values (%1, %2, 'CA-62')")
                 .arg(id)
                 .arg(docId));
        Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "security_c, rest, reg_no, contr_d_id, create_dat) values ((select coalesce(max(ol_carest_id), "
                            "0) + 1 from ol_corp_action_rests), %1, '2', '12345', 'SEC62', '10', 'R-1', 'OUT-1', "
                            "'2026-03-01')")
                 .arg(id));
        Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "security_c, short_name, rest) values ((select coalesce(max(ol_carest_id), 0) + 1 from "
                            "ol_corp_action_rests), %1, '1', '12345', 'SEC62', 'Бумага 62', '100')")
                 .arg(id));
        // The corporate action's notification, which the order answers.
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, corp_add_t, transf_pro) values (%1, %2, "
                            "'1', 'N')")
                 .arg(docId)
                 .arg(id));
        return id;
    }

    QString SchemaFile(int descriptor)
    {
        return WriteDescriptorSchema(descriptor, m_files.file(QStringLiteral("schema%1.xsd").arg(descriptor)));
    }

    // The user leaves the code edit with Tab.
    static void Leave(TCodeEdit& edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit.Edit(), &out);
        QApplication::processEvents();
    }

    // OK pressed in the item dialog: whether it closed, else the texts it showed.
    QString Confirmed(QDialog& dialog, QPushButton& ok)
    {
        const size_t shown = MessageTexts().size();
        ok.click();
        QApplication::processEvents();
        if (!dialog.isVisible())
            return QString();
        return QStringLiteral("stays open: ") + MessageTexts().mid(qsizetype(shown)).join(QLatin1Char('/'));
    }

    static void Picture(QWidget& widget, const char* name)
    {
        const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(QLatin1String(name))));
    }

    TempDir m_files;
};

// The loaded list's order copied as the user copies it; the copy opens in
// the program's edit window on the order's page, whose parameters give the
// dialogs the document's format. "Список / изменения" opens the owner-list
// editor, where "Редактировать" on the shareholder opens his client dialog;
// in its balances "Добавить" in the encumbered parts opens the row's dialog,
// where the quantity is typed and, in its list of encumbrances, "Добавить"
// opens the format's dialog: the kind chosen in its selection dialog, the
// pledgee's name typed, "Юридическое лицо" clicked and the OGRN typed. A part
// in delivery: the depo debit order chosen in the lookup of the corporate
// action's orders gives its number, date and quantity. Each dialog closes
// with OK, and OK in the edit window saves the order.
TEST_F(OwnerListEncumbranceJourney, AnEncumbranceWithItsPledgeeAndAPartInDeliveryAreSavedAndWritten)
{
    const QString order62 = OwnerListOfOneFile();
    const QString written = m_files.file(QStringLiteral("list.xml"));
    AddCorpActionWithDebitOrder();
    // The kinds of encumbrance come with the depository's dictionaries, which
    // the chain does not bring: the installation's entry of the pledge, in the
    // dictionary version the program's view of the dictionaries shows (an
    // order 62 chooses among every kind there).
    Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, partad_name, display_value, "
                        "display_order, in_use, schema_type, version, fixed_name) values ('BLOK', 'COLO', 'COLO', "
                        "'Залог', 'Залог', 1, 'Y', 'PARTAD', 'FRD_11_01', 'Y')"));
    QString loadFailure;
    int copy = 0;
    int openDoc = 0;
    bool accountChosen = false;
    bool editorOpened = false;
    bool clientOpened = false;
    QString format;
    TPersonEditMode pledgeeMode = pemOrdinary;
    QStringList chosen;
    bool expanded = false;
    QString frozenRow;
    bool listsModified = false;
    QStringList confirmed;
    QStringList stayedOpen;
    TReopenedOrder62 reopened;
    QStringList leftWaiting;
    Walk([&](TfrmMain&) {
        const TLoadedOrder62 loaded = LoadOrder62(db(), order62, "E-62");
        if (!loaded.failure.isEmpty()) {
            loadFailure = loaded.failure;
            return;
        }
        ASSERT_NE(loaded.doc, 0);
        ModalWatch watch(90000);
        const auto onPage = [&](TfrmEditOrder&, TfrmOrder62View& page) {
            if (TParamStore* params = GetOpenDocParamStore())
                openDoc = params->GetPBNI(QStringLiteral("DocID"));
            const auto inEditor = [&](TfrmO62_OwnerList& editor) {
                QTest::qWait(100); // the tree is built once the editor is shown
                TDBOrder62* order = CurrentDBOrder62();
                ASSERT_NE(order, nullptr);
                ASSERT_TRUE(order->tblShareholders().Locate(QStringLiteral("sh_dtl_code"), QStringLiteral("SH1")));
                editor.OpenPage(order->tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger());
                QApplication::processEvents();
                const auto inClient = [&](TfrmO62SelectFromDirectory& client) {
                    TframeOlAllSecBalancesF& balances = *client.pnQuantity;
                    Answered<TfrmOlBlockedItem>(
                        [&](TfrmOlBlockedItem& item) {
                            format = item.DocVersion();
                            TypeLine(*item.QuantityEdit, QStringLiteral("40"));
                            Answered<TBlockTypeVer13_01Form>(
                                [&](TBlockTypeVer13_01Form& kind) {
                                    pledgeeMode = kind.RegDocMode();
                                    if (Chosen(*kind.BlockTypeCodeEdit, QStringLiteral("COLO")))
                                        chosen << QStringLiteral("COLO");
                                    // The user goes on to the pledgee: the kind's edit is
                                    // left, and the pledgee's panel opens for the kind.
                                    Leave(*kind.BlockTypeCodeEdit);
                                    expanded = kind.PledgeePanel->isEnabled() && !kind.PledgeePanel->Collapsed();
                                    TypeLine(*kind.PersonNameEdit, QStringLiteral("АО \"Залогодержатель\""));
                                    for (QRadioButton* button : kind.PersonTypeRadioGroup->findChildren<QRadioButton*>())
                                        if (button->text() == QStringLiteral("Юридическое лицо"))
                                            button->click();
                                    TypeLine(*kind.OgrnEdit, QStringLiteral("1027700000001"));
                                    Picture(kind, "encumbrance-journey-13-01.png");
                                    confirmed << Confirmed(kind, *kind.btOk);
                                },
                                [&] { item.BlockTypeList->bt_Add->click(); });
                            Picture(item, "encumbrance-journey-blocked.png");
                            confirmed << Confirmed(item, *item.btOk);
                        },
                        [&] { balances.frmOlBlocked->bt_Add->click(); });
                    Answered<TfrmOlFrozenItem>(
                        [&](TfrmOlFrozenItem& item) {
                            if (Chosen(*item.edOrder, QStringLiteral("R-1")))
                                chosen << QStringLiteral("R-1");
                            TDataSet& frozen = order->tbl(o62Frozen);
                            frozenRow = QStringList{item.edOrderNum->text().trimmed(),
                                                    frozen.FieldByName(QStringLiteral("order_date"))
                                                        .AsDateTime()
                                                        .date()
                                                        .toString(Qt::ISODate),
                                                    item.edQuantity->text()}
                                            .join(QLatin1Char('|'));
                            confirmed << Confirmed(item, *item.btOk);
                        },
                        [&] { balances.frmOlFrozen->bt_Add->click(); });
                    Picture(client, "encumbrance-journey-balances.png");
                    listsModified = balances.frmOlBlocked->Modified() && balances.frmOlFrozen->Modified();
                    confirmed << Confirmed(client, *client.btOk);
                };
                clientOpened = Answered<TfrmO62SelectFromDirectory>(inClient, [&] { editor.btEdit->trigger(); });
                confirmed << Confirmed(editor, *editor.btOk);
            };
            // The order linked to its account's rests of the corporate action.
            accountChosen = AccountChosenOnPage<Tfrm_SelectCode>(*page.edDepoAcc1, QStringLiteral("12345"));
            editorOpened = Answered<TfrmO62_OwnerList>(inEditor, [&] { page.btShowRegisterList->click(); });
        };
        copy = InCopyOnPage(loaded.doc, onPage, [this] { return MessageTexts(); }, stayedOpen);
        if (copy) {
            DocToXMLFile(copy, written, false, QStringLiteral("XML"));
            reopened = ReopenedOrder62(copy);
        }
        leftWaiting = watch.closed;
    });
    ASSERT_TRUE(loadFailure.isEmpty()) << loadFailure.toStdString();
    EXPECT_EQ(leftWaiting, QStringList());
    ASSERT_NE(copy, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(accountChosen);
    EXPECT_TRUE(editorOpened) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(clientOpened);
    EXPECT_EQ(openDoc, copy);
    EXPECT_EQ(format, QStringLiteral("FCDR_13_01"));
    // An order 62 of this format takes the pledgee's documents as for an encumbrance.
    EXPECT_EQ(pledgeeMode, pemForEncumbrance);
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("COLO"), QStringLiteral("R-1")}));
    EXPECT_TRUE(expanded);
    EXPECT_EQ(frozenRow, QStringLiteral("OUT-1|2026-03-01|10"));
    EXPECT_TRUE(listsModified);
    // The encumbrance, the blocked row, the part in delivery, the client and
    // the list each pass their window's check and close; so does the order.
    EXPECT_EQ(confirmed, QStringList(5, QString())) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(stayedOpen, QStringList());
    const QString rows =
        Column(QStringLiteral("select b.blocked_category || ':' || b.blocked_quantity || ':' || "
                              "coalesce(t.block_type_code, '-') || ':' || coalesce(t.person_name, '-') || ':' || "
                              "coalesce(t.individual_or_entity, '-') || ':' || coalesce(t.person_ogrn, '-') || ':' || "
                              "coalesce(b.order_reg_num, '-') from ol_blocked b join ol_sec_balances s on "
                              "s.ol_sec_balance_id = b.ol_sec_balance_id join ol_shareholders h on "
                              "h.ol_shareholder_id = s.ol_shareholder_id join ol_register_list r on "
                              "r.ol_register_id = h.ol_register_id left join ol_block_type t on t.ol_blocked_id = "
                              "b.ol_blocked_id where r.doc_id = %1 order by 1")
                   .arg(copy));
    EXPECT_EQ(rows, QStringLiteral("BLK:40:COLO:АО \"Залогодержатель\":LEGL:1027700000001:-,FRZ:10:-:-:-:-:R-1"))
        << rows.toStdString();
    // Opened again, the saved order shows its rest of SEC62, all of it
    // disclosed, and changes nothing.
    EXPECT_TRUE(reopened.shown);
    EXPECT_EQ(reopened.summary, QStringList{QStringLiteral("SEC62:0")})
        << reopened.summary.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(reopened.modified);
    EXPECT_EQ(Column(QStringLiteral("select string_agg(s.proprietary_security_code || ':' || s.total_quantity, ',') "
                                    "from ol_sec_balances s join ol_shareholders h on h.ol_shareholder_id = "
                                    "s.ol_shareholder_id join ol_register_list r on r.ol_register_id = h.ol_register_id "
                                    "where r.doc_id = %1")
                         .arg(copy)),
              QStringLiteral("SEC62:100"));
    // The owner keeps his 100 securities through the choice of the account,
    // and the file holds them with the encumbrance, its pledgee and the
    // debit order of the part in delivery.
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = AnsiToUnicode(file.readAll()).simplified();
    for (const char* shown : {"<units>100</units>", "<block_type_code>COLO</block_type_code>",
                              "АО \"Залогодержатель\"", "<in_doc_num>R-1</in_doc_num>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    TXMLParseError error;
    const std::shared_ptr<const TCompiledSchema> schema = CompileSchema(SchemaFile(503), error);
    ASSERT_TRUE(schema) << error.Reason.toStdString();
    TXMLDocHelper xml;
    xml.LoadFromFile(written);
    EXPECT_EQ(schema->Validate(xml.Intf()).Reason, QString()) << schema->Validate(xml.Intf()).Reason.toStdString();
}

// The owner-list editor over the copy of a loaded order 62, opened from the
// order's page in the edit window with "Список / изменения": the table of the
// list shows both owners, the frames show the one made current, the check
// names the owner the file spoiled (a tax resident of another country);
// corrected in the questionnaire's frame, the list is kept with OK, the
// order saves with OK and the written document keeps to the orders' schema.
TEST_F(OwnerListEncumbranceJourney, TheEditorShowsTheOwnersChecksTheSpoiledOneAndSavesItCorrected)
{
    const QString order62 = OwnerListFileOfCorpAction(
        m_files.file(QStringLiteral("owners62.xml")), QStringLiteral("F-62"), QStringLiteral("CA-62"),
        QStringLiteral("NEWM"),
        QStringLiteral("<register_list><register_list_category>ADD</register_list_category>"
                       "<shareholder><shareholder_id><id>SH1_1</id></shareholder_id>"
                       "<account_dtls><account_id><id>SH1_01</id></account_id><account_type>01</account_type></account_dtls>"
                       "<shareholder_info><shareholder_dtls><id><id>SH1</id></id><name>Петров Пётр Петрович</name>"
                       "<individual_or_entity>INDV</individual_or_entity></shareholder_dtls>"
                       "<nationality>DE</nationality></shareholder_info>"
                       "<security_balances><security_balance><security><proprietary_security_code><id>SEC62</id>"
                       "<issuer>TESK</issuer></proprietary_security_code></security><total><units>100</units></total>"
                       "</security_balance></security_balances></shareholder>"
                       "<shareholder><shareholder_id><id>SH2_1</id></shareholder_id>"
                       "<account_dtls><account_id><id>SH2_01</id></account_id><account_type>01</account_type></account_dtls>"
                       "<shareholder_info><shareholder_dtls><id><id>SH2</id></id><name>ООО Вторая</name>"
                       "<individual_or_entity>LEGL</individual_or_entity></shareholder_dtls></shareholder_info>"
                       "<security_balances><security_balance><security><proprietary_security_code><id>SEC62</id>"
                       "<issuer>TESK</issuer></proprietary_security_code></security><total><units>5</units></total>"
                       "</security_balance></security_balances></shareholder></register_list>"));
    AddCorpActionWithDebitOrder();
    const QString written = m_files.file(QStringLiteral("owners.xml"));
    const QString residency = QStringLiteral("Клиент SH1 (SH1_01). Для налогового резидента указано гражданство / "
                                             "страна регистрации, отличная от RU");
    QString loadFailure;
    int doc = 0;
    QStringList shown;
    QString current;
    QStringList before;
    QStringList after;
    bool accountChosen = false;
    bool editorOpened = false;
    QString editorConfirmed = QStringLiteral("(not confirmed)");
    QStringList stayedOpen;
    QStringList leftWaiting;
    Walk([&](TfrmMain&) {
        const TLoadedOrder62 loaded = LoadOrder62(db(), order62, "F-62");
        if (!loaded.failure.isEmpty()) {
            loadFailure = loaded.failure;
            return;
        }
        ASSERT_NE(loaded.doc, 0);
        ModalWatch watch(90000);
        const auto inEditor = [&](TfrmO62_OwnerList& editor) {
            QTest::qWait(100); // the tree is built once the editor is shown
            // The list's folder made current: its table shows the owners.
            editor.tlClients->setCurrentIndex(editor.tlClients->model()->index(0, 0, editor.tlClients->rootIndex()));
            QApplication::processEvents();
            TOlShareholderColumns& table = *editor.frmOlShareholderTable->Columns();
            const auto& columns = TOlShareholderColumns::Columns();
            const auto code = std::find_if(columns.begin(), columns.end(), [](const auto& c) {
                return QLatin1String(c.field) == QLatin1String("sh_dtl_code");
            });
            ASSERT_NE(code, columns.end());
            for (int row = 0; row < table.rowCount(); ++row)
                shown << table.Text(row, int(code - columns.begin()));
            TDBOrder62* order = CurrentDBOrder62();
            ASSERT_NE(order, nullptr);
            ASSERT_TRUE(order->tblShareholders().Locate(QStringLiteral("sh_dtl_code"), QStringLiteral("SH1")));
            editor.OpenPage(order->tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger());
            QApplication::processEvents();
            current = editor.frmOLAnketa->frmFiz->mmName->toPlainText();
            const auto checked = [&] {
                OrderSyntaxChecker().BeginChecking();
                editor.CheckOnly();
                return OrderSyntaxChecker().ErrorLines();
            };
            before = checked();
            // The nationality typed anew in the questionnaire's frame.
            TDBMemo& nationality = *editor.frmOLAnketa->frmFiz->mmNationality;
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QCoreApplication::sendEvent(&nationality, &in);
            nationality.setPlainText(QStringLiteral("RU"));
            nationality.document()->setModified(true);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(&nationality, &out);
            QApplication::processEvents();
            after = checked();
            editorConfirmed = Confirmed(editor, *editor.btOk);
        };
        doc = InCopyOnPage(
            loaded.doc,
            [&](TfrmEditOrder&, TfrmOrder62View& page) {
                accountChosen = AccountChosenOnPage<Tfrm_SelectCode>(*page.edDepoAcc1, QStringLiteral("12345"));
                editorOpened = Answered<TfrmO62_OwnerList>(inEditor, [&] { page.btShowRegisterList->click(); });
            },
            [this] { return MessageTexts(); }, stayedOpen);
        leftWaiting = watch.closed;
        if (doc)
            DocToXMLFile(doc, written, false, QStringLiteral("XML"));
    });
    ASSERT_TRUE(loadFailure.isEmpty()) << loadFailure.toStdString();
    EXPECT_EQ(leftWaiting, QStringList());
    ASSERT_NE(doc, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(stayedOpen, QStringList());
    EXPECT_EQ(editorConfirmed, QString());
    EXPECT_TRUE(accountChosen);
    EXPECT_TRUE(editorOpened);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("SH1"), QStringLiteral("SH2")}));
    EXPECT_EQ(current, QStringLiteral("Петров Пётр Петрович"));
    EXPECT_EQ(before.filter(residency).size(), 1) << before.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(after.filter(residency).isEmpty()) << after.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select string_agg(h.sh_dtl_code || ':' || coalesce(h.nationality, '-'), ',' "
                                    "order by h.sh_dtl_code) from ol_shareholders h join ol_register_list r on "
                                    "r.ol_register_id = h.ol_register_id where r.doc_id = %1")
                         .arg(doc)),
              QStringLiteral("SH1:RU,SH2:-"));
    TXMLParseError error;
    const std::shared_ptr<const TCompiledSchema> schema = CompileSchema(SchemaFile(503), error);
    ASSERT_TRUE(schema) << error.Reason.toStdString();
    TXMLDocHelper xml;
    xml.LoadFromFile(written);
    EXPECT_EQ(schema->Validate(xml.Intf()).Reason, QString()) << schema->Validate(xml.Intf()).Reason.toStdString();
}

} // namespace
