// The resource marking 18/MARK through InstallProgram(), the start's format
// questions answered Yes with the collateral service on: an order of the
// newest format opened in the real edit window, a workbook dropped onto the
// window and its question answered Yes, one distribution changed on the page,
// checked and saved, written to its exchange file, which keeps to the orders'
// schema and loads back into the same distributions and deal groups; a save
// failing at the deal groups keeps the window open and every table as it was.
#include "OrderJourney.h"

#include "core/data/KVBBatchQuery.h"
#include "pages/orders-operations/marking/Order18MARKMarkupsV2Frame.h"
#include "pages/orders-operations/marking/Order18MarkPage.h"

#include <QMimeData>
#include <QUrl>

#include <xlsxwriter.h>

namespace {

class Order18MarkJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SendSettlementOrders();
        Exec(QStringLiteral(
            "insert into suo_agreem_rule (agreem_rule_code, agreem_rule_name, in_use) values "
            "('G001', 'Группа 1', 'Y'), ('G002', 'Группа 2', 'Y');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('SEC18M', 'Бумага маркирования', 'RU000A0JX0J2', 'KVB', 'Y')"));
    }

    // The distributions with their deal groups, in order of priority.
    static QString Markups(int docId)
    {
        return QStringLiteral(
                   "select string_agg(concat_ws('|', m.priority, m.mark_type, m.rule, m.acc_code, m.section_code, "
                   "m.security_code, m.quantity1, (select string_agg(a.code, ',' order by a.code) from order18m_agr a "
                   "where a.order_markup_id = m.order_markup_id)), ';' order by m.priority) "
                   "from order18m_markup m where m.doc_id = %1")
            .arg(docId);
    }

    // A workbook of the distributions' layout with two rows.
    QString Workbook()
    {
        const QString file = m_exchange.file(QStringLiteral("marking.xlsx"));
        const QList<QStringList> rows = {
            {"Приоритет", "Тип маркирования", "Правило", "Группы сделок СУО", "Счёт депо", "Раздел счёта депо",
             "Код ценной бумаги", "Счёт депо поставки", "Раздел счёта депо поставки", "Количество"},
            {"1", "CRED", "Y", "g001, G002", "MS0000000011", "00000000000000001", "SEC18M", "", "", "1500"},
            {"2", "ALL", "N", "G001", "MS0000000011", "", "", "", "", ""}};
        lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return file;
    }
};

TEST_F(Order18MarkJourney, AWorkbookDroppedOnTheWindowIsSavedWrittenAndLoadedBack)
{
    QString pageId;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    const QString workbook = Workbook();
    const QString file = m_exchange.file(QStringLiteral("order18mark.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/MARK"), QStringLiteral("Маркирование ресурсов для подбора ценных бумаг"));
        const int descriptor = ActiveDescriptor(QStringLiteral("18/MARK"));
        ASSERT_EQ(descriptor, 191);
        docId = AddOrder(descriptor, QStringLiteral("TR-18-MARK"));
        MakeCurrent(window, docId);

        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1200, 900);
            auto* page = ShownPage<TfrmOrder18MARKView3>(*edit);
            if (!page) {
                ADD_FAILURE() << "no page 18mark_3";
                edit->reject();
                return;
            }
            pageId = page->Description().id;
            Type(*page->Control<TCodeEdit>(QStringLiteral("DeponentCodeEdit")), QStringLiteral("T10DEP1"));
            // The workbook dropped onto the window; its question answered Yes.
            EXPECT_TRUE(edit->acceptDrops());
            journeyMessages.Answer(IDYES);
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(workbook)});
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &drop);
            EXPECT_TRUE(drop.isAccepted());
            EXPECT_TRUE(page->Frame()->Modified()) << "the drop loaded nothing";
            QApplication::processEvents();
            // One distribution changed on the page: the excluding row's priority.
            // (No assertion may leave the handler early: the window would stay open.)
            TKVBBatchQuery& rows = page->MarkupsQr();
            EXPECT_EQ(rows.RecordCount(), 2) << Texts().join('/').toStdString();
            if (rows.Locate(QStringLiteral("priority"), QStringLiteral("2"))) {
                rows.Edit();
                rows.FieldByName(QStringLiteral("priority")).SetAsString(QStringLiteral("3"));
                rows.Post();
            }
            Picture(*edit, QStringLiteral("order18-mark-journey-filled.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();

        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
    });
    EXPECT_EQ(pageId, QStringLiteral("18mark_3"));
    EXPECT_TRUE(Texts().contains(QStringLiteral("Загрузить файл?\n%1").arg(workbook))) << Texts().join('/').toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    const QString expected =
        QStringLiteral("1|CRED|Y|MS0000000011|00000000000000001|SEC18M|1500|G001,G002;3|ALL|N|MS0000000011|G001");
    EXPECT_EQ(Column(Markups(docId)).toStdString(), expected.toStdString());
    EXPECT_EQ(schemaFault, QString()) << schemaFault.toStdString();
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Markups(copy)).toStdString(), expected.toStdString());
}

TEST_F(Order18MarkJourney, ASaveFailingAtTheDealGroupsKeepsEveryTableAsItWas)
{
    int docId = 0;
    QString before;
    QString afterFailed;
    bool openAfterFailure = false;
    const QString workbook = Workbook();
    // The order's body, its distributions and deal groups, in one text.
    const auto state = [&] {
        return Column(QStringLiteral("select concat_ws('#', (select concat_ws('/', contr_d_id, order_desc_id) from "
                                     "orders where doc_id = %1), (select deponent_c from order18 where doc_id = %1), "
                                     "(%2))")
                          .arg(docId)
                          .arg(Markups(docId)));
    };
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/MARK"), QStringLiteral("Маркирование ресурсов для подбора ценных бумаг"));
        docId = AddOrder(ActiveDescriptor(QStringLiteral("18/MARK")), QStringLiteral("TR-18-MARK-F"));
        Exec(QStringLiteral("insert into order18 (doc_id, deponent_c) values (%1, 'T10DEP1');"
                            "insert into order18m_markup (order_markup_id, doc_id, priority, mark_type, rule, acc_code) "
                            "values (99001, %1, '7', 'ALL', 'Y', 'MS0000000011');"
                            "insert into order18m_agr (order_agr_id, order_markup_id, doc_id, code) values "
                            "(99011, 99001, %1, 'G002')")
                 .arg(docId));
        before = state();
        MakeCurrent(window, docId);
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            if (!edit) {
                ADD_FAILURE() << modal.metaObject()->className();
                return;
            }
            auto* page = ShownPage<TfrmOrder18MARKView3>(*edit);
            if (page) {
                Type(*page->Control<TCodeEdit>(QStringLiteral("DeponentCodeEdit")), QStringLiteral("T10DEP2"));
                // The rows of a workbook come in through the list's loader.
                page->Frame()->SetModified(true);
                dynamic_cast<TOrder18MARKMarkupsV2Frame&>(*page->Frame()).LoadFromExcel(workbook);
            } else {
                ADD_FAILURE() << "no page 18mark_3";
            }
            Exec(QStringLiteral("create function t18m_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t18m_refuse before insert or update or delete on order18m_agr "
                                "for each row execute function t18m_refuse()"));
            edit->btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit->isVisible();
            Exec(QStringLiteral("drop trigger t18m_refuse on order18m_agr; drop function t18m_refuse()"));
            afterFailed = state();
            if (edit->isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit->reject();
            }
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    });
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed.toStdString(), before.toStdString());
    EXPECT_EQ(before.toStdString(), "TR-18-MARK-F/191#T10DEP1#7|ALL|Y|MS0000000011|G002");
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

} // namespace
