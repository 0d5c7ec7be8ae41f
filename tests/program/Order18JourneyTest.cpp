// The obligations of the collateral service through InstallProgram(), the
// start's format questions answered Yes with the collateral service on: an
// order 18/4 made from the new-order dialog for the clearing centre, filled
// on its newest page with the party, the counterparty, the obligation, a
// floating rate and one securities obligation, checked and saved, written to
// its exchange file, which keeps to the orders' schema and loads back into
// the same rows, and printed; the marking parameters 18/PAR filled on their
// page, saved, written by their converter, loaded back and printed through
// their print form over the data the converter writes for print.
#include "OrderJourney.h"

#include <QCheckBox>

#include "editing/frames/SecList.h"
#include "pages/orders-operations/Order18Page.h"

namespace {

// Takes obligations and marking parameters from typed fields to stored rows, to a file, back into
// a second order and onto paper. A JourneyModalScript holds the steps for the windows that will
// open, so the steps are queued before the action that opens them. Stored() and Marking() build
// queries that turn an order into one line of text without its id, which lets the original and its
// copy be held against the same expected string. Results are carried out of the journey in local
// variables and mostly judged after it.
class Order18Journey : public OrderJourney
{
protected:
    // Only the agreement type GMRA is inserted with "on conflict do nothing", so it may be there
    // already. The rate indicator and the security are plain inserts and would raise an error on a
    // duplicate key.
    void SetUp() override
    {
        OrderJourney::SetUp();
        // Returning here keeps the inserts away from a database that the base set-up skipped or
        // failed to prepare.
        if (IsSkipped() || HasFatalFailure())
            return;
        SendSettlementOrders();
        // The general agreement's type, the money indicator and the security
        // of the obligation.
        Exec(QStringLiteral(
            "insert into suo_agreem (code, name, in_use) values ('GMRA', 'Генеральное соглашение РЕПО', 'Y') "
            "on conflict do nothing;"
            "insert into interest_rate_type (code, item_name, currency_code, in_use) values "
            "('RUONIA', 'Ставка RUONIA', 'RUB', 'Y');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('SEC18A', 'Бумага обязательства', 'RU000A0JX0J2', 'KVB', 'Y')"));
    }

    // The obligation's rows as the exchange file carries them.
    static QString Stored(int docId)
    {
        // Nulls vanish together with their separator, so unfilled columns leave no gap. The casts
        // through numeric give the rates one spelling, .5 reading as 0.5. A null field_value is
        // shown as a dash, because a null joined with || would make the whole line null and
        // string_agg would drop it; a null direction, code or quantity would still do that.
        return QStringLiteral(
                   "select concat_ws('/', b.deponent_c, b.con_code, b.obligation_type, b.exposure_num, "
                   "to_char(b.termntn_dt, 'YYYY-MM-DD'), b.termntn_flag, b.repo_rate, b.base_rate, "
                   "b.spread_rate::numeric::text, b.threshold::numeric::text, b.elig_type, b.add_info, "
                   "(select string_agg(s.sec_dir || ':' || s.sec_code || ':' || coalesce(s.field_value, '-') || ':' || "
                   "s.quantity, ',' order by s.sec_code) from order_sec s where s.doc_id = b.doc_id)) "
                   "from order18 b where b.doc_id = %1")
            .arg(docId);
    }
    // Six columns are read but five values are expected: section_id stays null for this order and
    // is left out of the text.
    static QString Marking(int docId)
    {
        return QStringLiteral("select concat_ws('/', deponent_c, acc_out, section_out, section_id, cfee, chn_collat) "
                              "from order18 where doc_id = %1")
            .arg(docId);
    }
};

// Works the new-order dialog step by step instead of through the shared helper, because the
// receiver has to be typed over the default one.
TEST_F(Order18Journey, TheObligationIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    const int before = LastDocId();
    QString pageId;
    QString receiver;
    // Used only in the failure text: it tells whether a wrong receiver was already in the dialog
    // or arose when the order was saved.
    QString dialogReceiver;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order18.xml"));
    // Read once, so the date typed and the date expected stay equal even if midnight passes during
    // the test.
    const QDate today = Clock::now().date();
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/4"), QStringLiteral("Регистрация изменения и прекращения обязательства"));
        // Steps are taken in the order they are queued: the first window must be the new-order
        // dialog, the second the order's edit form.
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
            // If some other window came up first, its class name is printed and nothing is typed
            // into it.
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            // The user types the type, goes on to the receiver (the type's
            // exit gives its default receiver), types the clearing centre and
            // goes on to the number.
            dialog->ed_ORDER_T_ID->Edit()->setFocus();
            dialog->ed_ORDER_T_ID->SetText(QStringLiteral("18/4"));
            dialog->ed_deposit_c->Edit()->setFocus();
            // Lets the type's exit be handled before the receiver is typed; otherwise the default
            // receiver could arrive later and replace the typed one.
            QApplication::processEvents();
            dialog->ed_deposit_c->SetText(QStringLiteral("KVBCLR000000"));
            dialog->ed_contr_d_id->setFocus();
            // The receiver's own exit is handled here, so the text read next is what the dialog
            // settled on.
            QApplication::processEvents();
            dialogReceiver = dialog->ed_deposit_c->Text();
            dialog->btOk->click();
            // A dialog that refuses OK is closed here, since one left open would hold up the
            // journey. No order is made then, and the id comparison below reports it.
            if (dialog->isVisible())
                dialog->reject();
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1200, 1000);
            auto* page = ShownPage<TfrmOrder18View4>(*edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // A fatal assertion in this helper ends only the helper: a missing field is reported
            // by name and the remaining fields are still filled.
            const auto code = [&](const char* name, const QString& text) {
                auto* control = page->Control<TCodeEdit>(QString::fromLatin1(name));
                ASSERT_NE(control, nullptr) << name;
                Type(*control, text);
            };
            // The same for plain line edits, which are found as Qt children and not through the
            // page's Control().
            const auto line = [&](const char* name, const QString& text) {
                auto* control = page->findChild<QLineEdit*>(QString::fromLatin1(name));
                ASSERT_NE(control, nullptr) << name;
                TypeLine(*control, text);
            };
            code("edDeponentC", QStringLiteral("T10DEP1"));
            code("edConCode", QStringLiteral("T10DEP2"));
            // One of the codes put in by SetUp(), like RUONIA and SEC18A further down.
            code("edObligationType", QStringLiteral("GMRA"));
            line("edExposureNum", QStringLiteral("EXP18"));
            // Typed day first with dots, while Stored() reads it back year first with hyphens. A
            // date 30 days ahead is allowed here because the termination box is not ticked.
            line("edTermntnDt", today.addDays(30).toString(QStringLiteral("dd.MM.yyyy")));
            // A floating rate: the indicator and its spread; and the threshold.
            code("edBaseRate", QStringLiteral("RUONIA"));
            // Belongs to the indicator above; the fixed rate is left empty and is therefore
            // missing from the expected text.
            line("edSpreadRate", QStringLiteral("0.5"));
            line("edThreshold", QStringLiteral("10"));
            line("edAddInfo", QStringLiteral("Изменение обязательства"));
            // One securities obligation: the collateral in, of no quantity.
            ASSERT_NE(page->SecList(), nullptr);
            // The row is put straight into the list's data, without its editor. The document id is
            // taken from the page's own order row, because docId is still zero at this point.
            TKVBBatchQuery& lines = page->SecList()->tblSecList();
            lines.Append();
            lines.FieldByName(QStringLiteral("doc_id"))
                .SetAsInteger(page->tblOrder().FieldByName(QStringLiteral("doc_id")).AsInteger());
            lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("N"));
            lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("SEC18A"));
            lines.FieldByName(QStringLiteral("field_value")).SetAsString(QStringLiteral("COLI"));
            // Zero is written explicitly and must come back as 0; a null would remove the whole
            // line from the text that Stored() gives.
            lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("0"));
            lines.Post();
            // The row went in past the frame's own controls, so the frame is told of the change
            // itself.
            page->SecList()->SetModified(true);
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order18-4-journey-filled.png"));
            // Must come last in this step, after the fields and the list row are in place, as it
            // checks and saves what the page holds.
            checked = CheckAndSave(*edit);
        });
        // Both steps are expected to have run by the time this returns, which is why Done() is
        // asked straight away with no waiting.
        Trigger(window, "acCreateNewOrder");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        docId = LastDocId();
        // Without a new order the journey stops here, and the starting values of schemaFault and
        // copy make the checks after it fail.
        ASSERT_GT(docId, before);
        // Taken from the saved order, so it proves that the typed receiver outlived both the
        // dialog and the save.
        receiver = Column(QStringLiteral("select deposit_c from orders where doc_id = %1").arg(docId));

        schemaFault = WrittenAndChecked(window, docId, file);
        // Depends on the file from the call above and returns the id of the order made from it.
        copy = LoadedBack(docId, file);
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order18-4-journey.pdf"));
    });
    // 270 is the descriptor expected to be active for 18/4, and the refusal test adds its order
    // under it.
    EXPECT_EQ(ActiveOf(270), QStringLiteral("Y"));
    EXPECT_EQ(pageId, QStringLiteral("18_6"));
    EXPECT_EQ(receiver, QStringLiteral("KVBCLR000000")) << dialogReceiver.toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Party, counterparty, agreement type and number, the date, then indicator, spread and
    // threshold, the note and the single line N:SEC18A:COLI:0. The termination flag, fixed rate
    // and basket code were never filled and leave no trace.
    const QString expected = QStringLiteral("T10DEP1/T10DEP2/GMRA/EXP18/%1/RUONIA/0.5/10/Изменение обязательства/"
                                            "N:SEC18A:COLI:0")
                                 .arg(today.addDays(30).toString(Qt::ISODate));
    EXPECT_EQ(Column(Stored(docId)), expected) << Column(Stored(docId)).toStdString();
    EXPECT_EQ(schemaFault, QString()) << schemaFault.toStdString();
    // Fatal, because the comparison after it has no meaning unless a second, newer order exists.
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(copy)), expected) << Column(Stored(copy)).toStdString();
    // Captions and values are both looked for, and the date is expected in print day first, as it
    // was typed.
    for (const QString& part :
         {QStringLiteral("Параметры СУО"), QStringLiteral("Код индикатора для плавающей ставки РЕПО"),
          QStringLiteral("RUONIA"), QStringLiteral("Спрэд для плавающей ставки РЕПО"), QStringLiteral("0.5"),
          QStringLiteral("Трешхолд в процентах"), QStringLiteral("Обязательства по ценным бумагам"),
          QStringLiteral("SEC18A"), QStringLiteral("COLI"), QStringLiteral("EXP18"),
          today.addDays(30).toString(QStringLiteral("dd.MM.yyyy"))})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

// A saved obligation opened on its page: each rule it breaks is shown with
// its text on the control at fault; a save the check refuses and a save that
// fails at the database (a securities obligation refused) leave the order's
// rows as they were.
TEST_F(Order18Journey, RefusalsPointAtTheControlAtFaultAndARefusedOrFailedSaveKeepsTheOrder)
{
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    QString afterFailed;
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    int docId = 0;
    // Kept as a pattern, since the document id is not known yet. At each use the first arg() fills
    // every %1 and the second puts the query from Stored() in place of %2. The count at the end
    // makes a kept extra line visible: 1 before, 2 if it stayed.
    const QString rows = QStringLiteral(
        "select concat_ws('|', (select concat_ws('/', deposit_c, contrag_c, contr_d_id) from orders where doc_id = %1), "
        "(%2), (select count(*) from order_sec where doc_id = %1))");
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/4"), QStringLiteral("Регистрация изменения и прекращения обязательства"));
        docId = AddOrder(270, QStringLiteral("TR-18-4"));
        // The date is set 30 days ahead of the database's current date on purpose: it is valid as
        // seeded and becomes wrong once the termination box is ticked.
        Exec(QStringLiteral("insert into order18 (doc_id, deponent_c, con_code, obligation_type, exposure_num, "
                            "termntn_dt, base_rate, spread_rate, threshold) values (%1, 'T10DEP1', 'T10DEP2', 'GMRA', "
                            "'EXP18', current_date + 30, 'RUONIA', '0.5', '10');"
                            "insert into order_sec (doc_id, sec_dir, sec_code, field_value, quantity) values "
                            "(%1, 'N', 'SEC18A', 'COLI', 0)")
                 .arg(docId));
        // Must be read after the insert and before the form opens, as both later readings are
        // compared with it.
        before = Column(rows.arg(docId).arg(Stored(docId)));
        // The open action further down is given no id, so the order has to be made the current one
        // first.
        MakeCurrent(window, docId);
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1200, 1000);
            auto* page = ShownPage<TfrmOrder18View4>(*edit);
            ASSERT_NE(page, nullptr);
            // An empty result here shows that the seeded order is valid, so the refusals below are
            // caused by the cases alone.
            clean = CheckedAt(*edit);
            const auto code = [&](const char* name) { return page->Control<TCodeEdit>(QString::fromLatin1(name)); };
            // Gives the control without its exact type, which is enough to name the place where a
            // refusal is expected.
            const auto control = [&](const char* name) { return page->Control(QString::fromLatin1(name)); };
            auto* flag = page->findChild<QCheckBox*>(QStringLiteral("cbTermntnFlag"));
            ASSERT_NE(flag, nullptr);
            // Every case undoes its change, as the next starts from the same page. In the first,
            // the counterparty is changed but the refusal is expected on the party. In the second,
            // one click breaks two rules: the date is 30 days past today, and termination stands
            // beside rates and securities; a second click clears the box again. In the third, the
            // refusal belongs to the securities list as a whole, because the seeded line is what
            // the basket code conflicts with.
            const TRefusalCase cases[] = {
                {"the party as the counterparty", [&] { Type(*code("edConCode"), QStringLiteral("T10DEP1")); },
                 {At(QStringLiteral("Значения полей \"Депонент\" и \"Контрагент\" не должны совпадать"),
                     control("edDeponentC"))},
                 [&] { Type(*code("edConCode"), QStringLiteral("T10DEP2")); }},
                {"the termination beside the parameters and a date to come", [&] { flag->click(); },
                 {At(QStringLiteral("Дата исполнения обязательства должна быть <= текущей даты"), control("edTermntnDt")),
                  At(QStringLiteral("Должно быть заполнено поле \"Прекращение обязательства\" или поле \"Дата исполнения "
                                    "обязательства\", или хотя бы одно из полей \"Ставка РЕПО\", \"Код индикатора для "
                                    "плавающей ставки РЕПО\", \"Спрэд для плавающей ставки РЕПО\", \"Трешхолд в "
                                    "процентах\", \"Код корзины\", блок \"Обязательства по ценным бумагам\""),
                     control("edRepoRate"))},
                 [&] { flag->click(); }},
                {"a basket code beside the securities",
                 [&] { TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("edEligType")), QStringLiteral("BASKET1")); },
                 {At(QStringLiteral("Запрещено одновременное заполнение поля «Код корзины» и блока «Обязательства по "
                                    "ценным бумагам»"),
                     page->SecList())},
                 [&] { TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("edEligType")), QString()); }},
            };
            unmatched << UnmatchedRefusals(*edit, cases);

            // A save the check refuses: the user goes back to correct it.
            Type(*code("edConCode"), QStringLiteral("T10DEP1"));
            // Answers the question about the errors so that the form stays open, which the next
            // lines rely on to go on editing.
            journeyMessages.Answer(IDYES); // correct the errors
            edit->btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit->isVisible();
            // Asks the database and not the page, where the wrong counterparty is still shown.
            afterRefused = Column(rows.arg(docId).arg(Stored(docId)));

            // A save failing at the database, at the securities obligations written with the body.
            Type(*code("edConCode"), QStringLiteral("T10DEP2"));
            // Changes the order's body as well, so a body saved without its securities would show
            // up as EXP18NEW.
            TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("edExposureNum")), QStringLiteral("EXP18NEW"));
            // Gives the save a new line to write, as a row trigger fires only for rows that are
            // touched. Here docId is already known and can be used directly.
            TKVBBatchQuery& lines = page->SecList()->tblSecList();
            lines.Append();
            lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
            lines.FieldByName(QStringLiteral("sec_dir")).SetAsString(QStringLiteral("N"));
            lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("SEC18A"));
            lines.FieldByName(QStringLiteral("field_value")).SetAsString(QStringLiteral("COLO"));
            lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("0"));
            lines.Post();
            page->SecList()->SetModified(true);
            // Created after the refused save and with the counterparty put right, so this save
            // passes the check and fails only when it writes the securities. The exception's text
            // is looked for in the messages at the end.
            Exec(QStringLiteral("create function t18_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t18_refuse before insert or update or delete on order_sec "
                                "for each row execute function t18_refuse()"));
            edit->btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit->isVisible();
            // Removed before the form is closed, so no later write to order_sec is refused. The
            // trigger has to go before the function it uses.
            Exec(QStringLiteral("drop trigger t18_refuse on order_sec; drop function t18_refuse()"));
            afterFailed = Column(rows.arg(docId).arg(Stored(docId)));
            // After a failed save the form still holds its changes, and leaving it open would keep
            // the step from ending.
            if (edit->isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit->reject();
            }
        });
        Trigger(window, "acOpenDoc");
        // The form may open after the action has returned, so the event loop is run until the step
        // is done, for at most 10 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(clean, QStringList()) << clean.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    // Covers header, body, securities line and count together; a change kept in any of them would
    // alter the text.
    EXPECT_EQ(afterFailed, before);
    // Shows that the save failed because of the trigger and that the database's own words reached
    // the user.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("строка отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

// Starts from an order row added directly, without the new-order dialog, and opens it for filling;
// the id is therefore known from the start and no earlier one is needed for comparison.
TEST_F(Order18Journey, TheMarkingParametersAreFilledSavedWrittenLoadedBackAndPrinted)
{
    QString pageId;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order18par.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/PAR"), QStringLiteral("Параметры маркирования ресурсов"));
        const int descriptor = ActiveDescriptor(QStringLiteral("18/PAR"));
        // The order is created under this descriptor, so the test stops if another one is active
        // for 18/PAR instead of filling a different page.
        ASSERT_EQ(descriptor, 192);
        docId = AddOrder(descriptor, QStringLiteral("TR-18-PAR"));
        // Has to come before acOpenDoc, which opens whichever order is current.
        MakeCurrent(window, docId);

        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1200, 1000);
            auto* page = ShownPage<TfrmOrder18PARView2>(*edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->Control<TCodeEdit>(QStringLiteral("DeponentCodeEdit")), QStringLiteral("T10DEP1"));
            // The account and the section after it are not among the rows this SetUp() inserts, so
            // they have to be there from the base fixture.
            Type(*page->Control<TCodeEdit>(QStringLiteral("AccountCodeEdit")), QStringLiteral("MS0000000011"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("SectionCodeEdit")), QStringLiteral("00000000000000001"));
            // Chosen by the text the user sees, while the row is expected to hold only the leading
            // code, 1.
            Choose(*page->findChild<QComboBox*>(QStringLiteral("CompensationFeeComboBox")),
                   QStringLiteral("1 - не взимать при переоценке"));
            // The shown "Да" is expected in the row as Y.
            Choose(*page->findChild<QComboBox*>(QStringLiteral("ChangeableComboBox")), QStringLiteral("Да"));
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order18-par-journey-filled.png"));
            checked = CheckAndSave(*edit);
        });
        Trigger(window, "acOpenDoc");
        // Waiting here also guards the next calls: the file must not be written before the form
        // has saved the order.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();

        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        // The marking prints through its print form, over the data its converter writes for print.
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order18-par-journey.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("18par_2"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Owner, account and section as typed, then 1 for the fee choice and Y for the changeable
    // collateral.
    const QString expected = QStringLiteral("T10DEP1/MS0000000011/00000000000000001/1/Y");
    EXPECT_EQ(Column(Marking(docId)), expected);
    EXPECT_EQ(schemaFault, QString()) << schemaFault.toStdString();
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    // The same literal as for the original, so nothing was lost or altered between writing the
    // file and loading it.
    EXPECT_EQ(Column(Marking(copy)), expected);
    // The fee is looked for with its full wording although the row holds just 1, so the print has
    // to turn the code back into text.
    for (const char* part : {"Параметры обслуживания сделок", "18/PAR", "T10DEP1", "Счет депо для вывода",
                             "MS0000000011", "00000000000000001", "1 - не взимать при переоценке"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
