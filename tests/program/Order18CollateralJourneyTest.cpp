// The creditor orders of the collateral service through InstallProgram(),
// the start's format questions answered Yes with the collateral service on:
// a creditor's basket 18/BASK made from the new-order dialog, its owner,
// code and name typed and two requirements added through the requirement
// editor, checked and saved, written to its exchange file, which keeps to
// the orders' schema and loads back into the same rows, and printed; a
// selection of collateral securities 18/GET the same way with two
// securities added through their editor.
#include "OrderJourney.h"

#include "directories/requisites/CustomList.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/Order18BASKCriterionForm.h"
#include "pages/orders-operations/Order18CollateralPage.h"
#include "pages/orders-operations/Order18GETSecurityForm.h"

#include <QRadioButton>

namespace {

// Seeds the securities, account and section that the creditor orders refer to, then drives the
// real windows as a user would and compares what reached the database. Added() fills one editor of
// a page's list and returns what it refused; Basket() and Selection() build queries that fold an
// order and its child rows into one line of text. That line holds no document id, so an order and
// the copy loaded from its file can be compared as strings. The tests gather results inside the
// journey and mostly judge them after it has ended.
class Order18CollateralJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that function, so it has
        // to be asked for here; otherwise the inserts below would run on a fixture that is not
        // ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        SendSettlementOrders();
        // The tests lean on these exact values: the basket expects the ISIN of SEC18A to follow
        // its code, and the selection types section_id 12345678. Both %1 marks take the same own
        // code, so the account's section belongs to the participant itself.
        Exec(QStringLiteral(
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('SEC18A', 'Облигация корзины', 'RU000A0JX0J2', 'KVB', 'Y'), "
            "('SEC18B', 'Акция подбора', 'RU0009029540', 'KVB', 'Y');"
            "insert into accounts (account_code, person_code, account_type) values ('MS0000000099', '%1', 'S');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('%1', 'MS0000000099', '00000000000000099', 12345678)")
                 .arg(kJourneyOwnCode));
    }

    // A row added to the list through its editor: the add button opens the
    // editor, fill types into it and OK closes it; the texts shown while the
    // editor stayed open.
    template <class Editor>
    QStringList Added(TfrmCustomList& list, const std::function<void(Editor&)>& fill)
    {
        // Stays empty when the editor opened and OK closed it, so callers compare the result with
        // an empty list.
        QStringList refused;
        // The handler is handed over together with the click that opens the editor, because it has
        // to act while the editor is on screen.
        const bool opened = Answered<Editor>(
            [&](Editor& editor) {
                fill(editor);
                // Counted after the fields are filled, so only texts raised by OK are collected:
                // with 3 messages already shown, reading starts at index 3.
                const int shown = int(journeyMessages.Messages().size());
                // Given before the click, since a question raised by OK comes up while click() is
                // still running.
                journeyMessages.Answer(IDNO);
                editor.btOk->click();
                QApplication::processEvents();
                // Messages are reported only for an editor that stayed open; a text shown on the
                // way to a successful close is not counted as a refusal.
                if (editor.isVisible()) {
                    for (size_t i = size_t(shown); i < journeyMessages.Messages().size(); ++i)
                        refused << journeyMessages.Messages()[i].text;
                    // Keeps the result non-empty even when the editor stayed open without saying
                    // why.
                    refused << QStringLiteral("(the editor stays open)");
                }
            },
            [&] { list.bt_Add->click(); });
        // Without this an editor that never appeared would give an empty list, which reads as
        // success.
        if (!opened)
            refused << QStringLiteral("(the editor did not open)");
        return refused;
    }

    // concat_ws leaves out nulls together with their separator, so a requirement with no security
    // and no discount reads 2:N:RU. An empty string would not be left out and would show as a
    // doubled colon. A basket with no requirements simply ends after its name.
    static QString Basket(int doc)
    {
        return QStringLiteral("select concat_ws('/', b.deponent_c, b.basket_code, b.basket_name, (select "
                              "string_agg(concat_ws(':', m.priority, m.rule, m.security_code, m.security_isin, "
                              "m.discount), ',' order by m.priority) from order18m_markup m where m.doc_id = b.doc_id)) "
                              "from order18 b where b.doc_id = %1")
            .arg(doc);
    }
    // The pairs are joined with ||, where a null quantity makes the whole pair null and string_agg
    // drops it; a security missing from the text may therefore be a row with no quantity.
    static QString Selection(int doc)
    {
        return QStringLiteral("select concat_ws('/', b.section_id, b.sum_required, (select string_agg(s.security_c || ':' || "
                              "s.security_q, ',' order by s.security_c) from order18g_sec s where s.doc_id = b.doc_id)) "
                              "from order18 b where b.doc_id = %1")
            .arg(doc);
    }
};

// The order of the steps matters: the dialog must have saved before the new id is read, the file
// must be written before it is loaded back, and the order must exist to be printed.
TEST_F(Order18CollateralJourney, TheBasketIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    // Any order made by this test must get a higher id than this one; the same id afterwards means
    // that nothing was saved.
    const int before = LastDocId();
    QString pageId;
    QStringList first;
    QStringList second;
    QStringList errors;
    QStringList checked;
    // A fatal assertion inside the journey leaves only its own lambda. This starting text then
    // makes the expectation after the journey fail too, instead of passing as "no fault".
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    // Zero cannot pass the later test for an id above docId, so a load that was never reached is
    // noticed.
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order18bask.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/BASK"), QStringLiteral("Регистрация корзин кредиторов"));
        MadeFromNewOrderDialog(window, QStringLiteral("18/BASK"), [&](TfrmEditOrder& edit) {
            // The page is tested for null before use, and a failure here skips the rest of the
            // filling, so none of the later steps touch a missing page.
            auto* page = ShownPage<TfrmOrder18BASKView2>(edit);
            ASSERT_NE(page, nullptr);
            // Copied out now because it is compared after the journey, when the page need not
            // exist any more.
            pageId = page->Description().id;
            Type(*page->Control<TCodeEdit>(QStringLiteral("DeponentCodeEdit")), QStringLiteral("T10DEP1"));
            TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("BasketCodeEdit")), QStringLiteral("BSK-01"));
            TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("BasketNameEdit")), QStringLiteral("Корзина облигаций"));
            ASSERT_NE(page->List(), nullptr);
            // A security with its discount (its ISIN comes with it), then the
            // country's securities excluded.
            first = Added<TOrder18BASKCriterionForm>(*page->List(), [&](TOrder18BASKCriterionForm& editor) {
                // Neither the ISIN nor the rule is entered here, yet the stored row is expected as
                // 1:Y:SEC18A:RU000A0JX0J2:15, so both must be supplied by the editor.
                TypeLine(*editor.PriorityEdit, QStringLiteral("1"));
                Type(*editor.SecurityCodeCodeEdit, QStringLiteral("SEC18A"));
                TypeLine(*editor.DiscountEdit, QStringLiteral("15"));
                Picture(editor, QStringLiteral("order18bask-journey-criterion.png"));
            });
            // Has a priority of its own, because two requirements of equal priority are refused by
            // the check.
            second = Added<TOrder18BASKCriterionForm>(*page->List(), [&](TOrder18BASKCriterionForm& editor) {
                TypeLine(*editor.PriorityEdit, QStringLiteral("2"));
                // "Исключить", as the user clicks it.
                const QList<QRadioButton*> rules = editor.RuleRadioGroup->findChildren<QRadioButton*>();
                // Guards the index used next. On failure only this filling stops; Added() still
                // presses OK on what has been entered.
                ASSERT_EQ(rules.size(), 2);
                // The second button is the one stored as rule N.
                rules[1]->click();
                // Two characters are enough: the check accepts an ISIN of length 2 or 12.
                TypeLine(*editor.IsinEdit, QStringLiteral("RU"));
            });
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order18bask-journey-filled.png"));
            // Read separately from the save, as it gives each error with its place, while the save
            // below gives the message texts.
            errors = CheckedAt(edit);
            checked = CheckAndSave(edit);
        });
        docId = LastDocId();
        // Stops the journey before writing, loading and printing could run on an order that was
        // there earlier.
        ASSERT_GT(docId, before);
        schemaFault = WrittenAndChecked(window, docId, file);
        // Reads the file written on the line above, so the two calls cannot change places.
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order18bask-journey.pdf"));
    });
    // 269 is the descriptor that PutInUse() has to have made active for 18/BASK; the refusal test
    // adds its order under the same number.
    EXPECT_EQ(ActiveOf(269), QStringLiteral("Y"));
    EXPECT_EQ(pageId, QStringLiteral("18bask_3"));
    EXPECT_EQ(first, QStringList()) << first.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(second, QStringList()) << second.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(errors, QStringList()) << errors.join(QLatin1Char('\n')).toStdString();
    // The list must hold this text and nothing else, so an extra warning beside it fails the test
    // as well.
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Traced from the typing: owner, code and name, then priority 1 with rule Y, the security, its
    // ISIN and discount 15, then priority 2 with rule N and RU, its null security and discount
    // left out.
    const QString expected = QStringLiteral("T10DEP1/BSK-01/Корзина облигаций/1:Y:SEC18A:RU000A0JX0J2:15,2:N:RU");
    EXPECT_EQ(Column(Basket(docId)), expected) << Column(Basket(docId)).toStdString();
    // The receiver is not typed by this test, which hands the dialog helper only the order type,
    // so the clearing centre must have come as a default.
    EXPECT_EQ(Column(QStringLiteral("select deposit_c from orders where doc_id = %1").arg(docId)),
              QStringLiteral("KVBCLR000000"));
    EXPECT_EQ(schemaFault, QString()) << schemaFault.toStdString();
    // The copy has to be a new order with a higher id; with an equal id the next line would
    // compare the order with itself.
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Basket(copy)), expected);
    // The security is printed with its name under its code.
    for (const char* part : {"Требования к ц/б корзины", "BSK-01", "Корзина облигаций", "SEC18A", "Облигация",
                             "Включить", "Исключить", "Депонент один"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// Follows the same path as the basket, but the list holds securities with quantities and the order
// is tied to a section instead of an owner.
TEST_F(Order18CollateralJourney, TheSelectionIsMadeFilledSavedWrittenLoadedBackAndPrinted)
{
    const int before = LastDocId();
    // Each editor's refusals are appended to this one list, so it is empty only if both securities
    // were accepted.
    QStringList added;
    QStringList errors;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order18get.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/GET"), QStringLiteral("Подбор ценных бумаг в обеспечение НКЦ"));
        MadeFromNewOrderDialog(window, QStringLiteral("18/GET"), [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder18GETView1>(edit);
            ASSERT_NE(page, nullptr);
            // The participant's own section, by its identifier.
            Type(*page->Control<TCodeEdit>(QStringLiteral("SectionIdentCodeEdit")), QStringLiteral("12345678"));
            // Typed without separators, which is also the form expected in the database and in
            // print.
            TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("SumRequiredEdit")), QStringLiteral("1500000"));
            ASSERT_NE(page->List(), nullptr);
            // Each pass opens a fresh editor and finishes with it before the next, so the lambda
            // may use the loop's values by reference.
            for (const auto& [security, quantity] :
                 {std::pair{"SEC18A", "100"}, std::pair{"SEC18B", "2500"}})
                added << Added<TOrder18GETSecurityForm>(*page->List(), [&](TOrder18GETSecurityForm& editor) {
                    Type(*editor.SecurityCodeEdit, QString::fromLatin1(security));
                    TypeLine(*editor.QuantityEdit, QString::fromLatin1(quantity));
                });
            QApplication::processEvents();
            Picture(edit, QStringLiteral("order18get-journey-filled.png"));
            errors = CheckedAt(edit);
            checked = CheckAndSave(edit);
        });
        docId = LastDocId();
        ASSERT_GT(docId, before);
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order18get-journey.pdf"));
    });
    EXPECT_EQ(ActiveOf(235), QStringLiteral("Y"));
    EXPECT_EQ(added, QStringList());
    EXPECT_EQ(errors, QStringList()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Section, required sum, then the pairs in order of security code: 100 of SEC18A and 2500 of
    // SEC18B.
    EXPECT_EQ(Column(Selection(docId)), QStringLiteral("12345678/1500000/SEC18A:100,SEC18B:2500"));
    EXPECT_EQ(schemaFault, QString()) << schemaFault.toStdString();
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    // Comparing with the stored order is enough, as its text was checked against the literal
    // above.
    EXPECT_EQ(Column(Selection(copy)), Column(Selection(docId)));
    for (const char* part : {"Сумма к подбору", "1500000", "12345678", "Количество / лимит подбора", "SEC18A", "100", "SEC18B", "2500"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// A saved basket opened on its page: each rule it breaks is shown with its
// text where it is broken; a save the check refuses and a save failing at
// the database (a requirement refused) leave the order's rows as they were.
TEST_F(Order18CollateralJourney, RefusalsPointAtTheirPlaceAndARefusedOrFailedSaveKeepsTheBasket)
{
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    QString afterFailed;
    // Both flags start false, so a journey that breaks off early fails the checks at the end.
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    int docId = 0;
    // Takes docId by reference and so works once the order exists. The first arg() fills every %1,
    // the second puts the finished basket query in place of %2. The requirement count is added as
    // a third part, so a kept extra row shows up: one seeded requirement ends the text with |1.
    const auto rows = [&] {
        return Column(QStringLiteral("select concat_ws('|', (select concat_ws('/', deposit_c, contrag_c, contr_d_id) "
                                     "from orders where doc_id = %1), (%2), (select count(*) from order18m_markup "
                                     "where doc_id = %1))")
                          .arg(docId)
                          .arg(Basket(docId)));
    };
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        PutInUse(QStringLiteral("18/BASK"), QStringLiteral("Регистрация корзин кредиторов"));
        docId = AddOrder(269, QStringLiteral("TR-18-BASK"));
        // The order is written straight to the tables in a valid state. The requirement's key is
        // the document id times ten plus one, so document 57 gets 571 and leaves 572 for the row
        // added later.
        Exec(QStringLiteral("update orders set deposit_c = 'KVBCLR000000' where doc_id = %1;"
                            "insert into order18 (doc_id, deponent_c, basket_code, basket_name, no_public) values "
                            "(%1, 'T10DEP1', 'BSK-01', 'Корзина облигаций', 'N');"
                            "insert into order18m_markup (order_markup_id, doc_id, priority, rule, security_code, "
                            "security_isin, discount) values (%1 * 10 + 1, %1, '1', 'Y', 'SEC18A', 'RU000A0JX0J2', '15')")
                 .arg(docId));
        // Taken after the seeding and before the page opens, as the state both saves must leave
        // untouched.
        before = rows();
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder18BASKView2>(edit);
            ASSERT_NE(page, nullptr);
            // Shows that the seeded basket breaks no rule, so each refusal below comes from its
            // own change.
            clean = CheckedAt(edit);
            auto* owner = page->Control<TCodeEdit>(QStringLiteral("DeponentCodeEdit"));
            auto* code = page->findChild<QLineEdit*>(QStringLiteral("BasketCodeEdit"));
            auto* name = page->findChild<QLineEdit*>(QStringLiteral("BasketNameEdit"));
            ASSERT_TRUE(owner && code && name);
            TKVBBatchQuery& criteria = page->Rows();
            // Puts a row into the page's rows without the requirement editor, so values reach the
            // order's own check directly. The key is the same on each call, so one added row has
            // to go before the next is added.
            const auto addCriterion = [&](const QString& priority, const QString& isin, const QString& discount) {
                criteria.Append();
                criteria.FieldByName(QStringLiteral("order_markup_id")).SetAsInteger(docId * 10 + 2);
                criteria.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
                criteria.FieldByName(QStringLiteral("priority")).SetAsString(priority);
                criteria.FieldByName(QStringLiteral("rule")).SetAsString(QStringLiteral("Y"));
                criteria.FieldByName(QStringLiteral("security_isin")).SetAsString(isin);
                criteria.FieldByName(QStringLiteral("discount")).SetAsString(discount);
                criteria.Post();
            };
            // Relies on the added row standing last; the seeded requirement stays in place for the
            // next case.
            const auto dropAdded = [&] {
                criteria.Last();
                criteria.Delete();
            };
            // Rules about the requirements are expected at the list and not at a single field,
            // hence one shared place for them.
            const QString inList = QStringLiteral(" @ grid/Panel4");
            // Each case holds a name, the change that breaks a rule, the refusals expected with
            // their places, and the change that undoes it. The undoing matters, because all cases
            // run on the same open page and a leftover would add its refusal to the next one.
            const TRefusalCase cases[] = {
                {"no owner", [&] { Type(*owner, QString()); },
                 {At(QStringLiteral("Обязательное поле \"Владелец корзины\" должно быть заполнено"), owner)},
                 [&] { Type(*owner, QStringLiteral("T10DEP1")); }},
                {"neither the basket's code nor its name",
                 [&] {
                     // Code and name are both emptied, yet a single refusal is expected, about the
                     // name and shown on the name.
                     TypeLine(*code, QString());
                     TypeLine(*name, QString());
                 },
                 {At(QStringLiteral("Обязательное поле \"Наименование корзины\" должно быть заполнено"), name)},
                 [&] {
                     TypeLine(*code, QStringLiteral("BSK-01"));
                     TypeLine(*name, QStringLiteral("Корзина облигаций"));
                 }},
                {"a second requirement of the same priority", [&] { addCriterion(QStringLiteral("1"), QStringLiteral("RU"), {}); },
                 {QStringLiteral("Указано несколько записей с одинаковым приоритетом") + inList}, dropAdded},
                {"an ISIN of 11 characters and a discount above 100",
                 [&] { addCriterion(QStringLiteral("2"), QStringLiteral("RU000A0JX0J"), QStringLiteral("100.5")); },
                 {QStringLiteral("Поле \"ISIN\" должно иметь длину 2 или 12 знаков") + inList,
                  QStringLiteral("Поле \"Дисконт\" должно быть от 0 до 100") + inList},
                 dropAdded},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            Type(*owner, QString());
            // Yes means going back to the errors, so the form must remain open with the owner
            // still empty.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            // Read from the database and not from the page, which still shows the unsaved change.
            afterRefused = rows();

            // A save failing at the database, at the requirements written after the body.
            Type(*owner, QStringLiteral("T10DEP2"));
            // The new owner and name are there to be noticed: if the body were saved without its
            // requirements, the rows would read T10DEP2 and the new name.
            TypeLine(*name, QStringLiteral("Новое имя"));
            // The trigger below fires for each row touched, so the save needs a changed
            // requirement to run into it.
            addCriterion(QStringLiteral("2"), QStringLiteral("RU"), {});
            // Set up only now, after the refused save, so the failure can belong to this save
            // alone. The owner is filled again, which lets the check pass and the save reach the
            // database.
            Exec(QStringLiteral("create function t18b_refuse() returns trigger language plpgsql as $$ begin "
                                "raise exception 'строка отвергнута'; end $$;"
                                "create trigger t18b_refuse before insert or update or delete on order18m_markup "
                                "for each row execute function t18b_refuse()"));
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            // The trigger goes first, as PostgreSQL does not drop a function that a trigger still
            // uses.
            Exec(QStringLiteral("drop trigger t18b_refuse on order18m_markup; drop function t18b_refuse()"));
            afterFailed = rows();
            // The form still holds unsaved changes, so closing it raises a question that needs the
            // answer No; if it has closed already there is nothing to reject.
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(clean, QStringList()) << clean.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    // Equality covers the order's header, the basket, its requirement and the count, so a partly
    // kept save cannot pass.
    EXPECT_EQ(afterFailed, before);
}

} // namespace
