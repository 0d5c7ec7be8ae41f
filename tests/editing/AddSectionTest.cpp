// The open-section dialog: a section of an account order tied to no
// questionnaire, to a new one or to an existing one by its code.
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/window/AddSection.h"

#include "OrderAnketTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Seventeen characters, the length the dialog takes without asking. Shorter codes in the tests are
// cut from it.
const QString kSection17_AddSection = QStringLiteral("12345678901234567");

// Once the dialog is up: the test's action on it; a dialog the action left
// open is closed as cancelled, so that a failing test never waits on it.
void WhenShown(std::function<void(TAddSectionSimpleForm&)> act)
{
    // The timer fires once an event loop runs, which is the loop of the modal dialog, so this must
    // be called before the dialog is shown. The action is captured by value because this function
    // has returned by then.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TAddSectionSimpleForm*>(w);
            // Top-level widgets include hidden ones and other windows, so the visible dialog of
            // this class is picked out.
            if (!dialog || !dialog->isVisible())
                continue;
            act(*dialog);
            if (dialog->isVisible())
                dialog->QDialog::done(QDialog::Rejected);
            return;
        }
    });
}

// Clicks the item of the group with the caption.
void Choose(TDBRadioGroup* group, const QString& caption)
{
    // Finds the item by its visible caption and clicks it, so the dialog reacts as it does to a
    // user.
    for (QRadioButton* button : group->findChildren<QRadioButton*>())
        if (button->text() == caption) {
            button->click();
            return;
        }
    // The failure is recorded but does not stop the test, which goes on with the choice the group
    // had before.
    ADD_FAILURE() << "no item " << caption.toStdString();
}

// Questionnaires and sections go into the database first, because Open reads them once. A test
// then registers its action with WhenShown, runs the dialog with Show and compares the rows in
// memory; Save writes them so that the stored result can be checked too.
class AddSectionTest : public AnketPageTest
{
protected:
    // An anketId of 0, the default, is stored as null: a section without a questionnaire. In
    // change the tests use "0" for no questionnaire, "1" for a new one and "2" for an existing
    // one.
    void AddSection(int sectionId, const QString& sectionCo, const QString& change, int anketId = 0)
    {
        Exec(QStringLiteral("insert into o90_sections (doc_id, section_id, section_co, change, anket_id) "
                            "values (%1, %2, '%3', '%4', %5)")
                 .arg(docId)
                 .arg(sectionId)
                 .arg(sectionCo, change, anketId ? QString::number(anketId) : QStringLiteral("null")));
    }

    // The page and the two section datasets as the order page keeps them.
    void Open()
    {
        page = OpenPage();
        sections = std::make_unique<TKVBBatchQuery>(db());
        // The section rows alone, which can be saved with UpdateBatch. What is shown of the
        // questionnaire is kept in view instead.
        sections->SetSQLText(QStringLiteral("select doc_id, section_id, section_co, anket_id, change from "
                                            "o90_sections where doc_id = :doc_id order by section_id"));
        sections->ParamByName(QStringLiteral("doc_id")).Value = docId;
        sections->SetUniqueTable(QStringLiteral("o90_sections"));
        sections->Open();
        // An in-memory table that adds the questionnaire's type and code to the section. Nothing
        // from it is written to the database.
        view = std::make_unique<TKVBClientDataSet>();
        const QStringList names{QStringLiteral("anket_id"), QStringLiteral("change"),     QStringLiteral("doc_id"),
                                QStringLiteral("section_co"), QStringLiteral("section_id"), QStringLiteral("f_or_p"),
                                QStringLiteral("person_c")};
        for (const QString& name : names) {
            TFieldDef def;
            def.name = name;
            // Types follow from the names: anket_id, doc_id and section_id become integers and the
            // rest strings. Twenty characters leave room for a section code of seventeen.
            def.type = name.endsWith(QLatin1String("_id")) ? ftInteger : ftString;
            def.size = 20;
            view->FieldDefs().push_back(def);
        }
        view->CreateDataSet();
        TKVBADOQuery joined(db());
        // The left join keeps sections without a questionnaire, whose f_or_p and person_c come out
        // as null. The order by section_id matches that of sections, so the same position means
        // the same section in both datasets.
        joined.SetSQLText(QStringLiteral("select s.anket_id, s.change, s.doc_id, s.section_co, s.section_id, "
                                         "a.f_or_p, a.person_c from o90_sections s left join ankets a on "
                                         "a.doc_id = s.doc_id and a.anket_id = s.anket_id where s.doc_id = :doc_id "
                                         "order by s.section_id"));
        joined.ParamByName(QStringLiteral("doc_id")).Value = docId;
        joined.Open();
        for (joined.First(); !joined.Eof(); joined.Next()) {
            view->Append();
            for (const QString& name : names)
                view->FieldByName(name).SetValue(joined.FieldByName(name).Value());
            view->Post();
        }
        // The copying leaves the cursor at the last row; the dialog works on the current one, so
        // view goes back to the first.
        view->First();
    }

    // A new section appended to both datasets, as the order page adds one.
    void AppendSection(int sectionId)
    {
        // Both datasets get the row, or they would no longer match. Neither is posted: the dialog
        // receives the two rows while they are still being inserted and either completes them or
        // takes them back.
        for (TDataSet* dataSet : {static_cast<TDataSet*>(sections.get()), static_cast<TDataSet*>(view.get())}) {
            dataSet->Append();
            dataSet->FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
            dataSet->FieldByName(QStringLiteral("section_id")).SetAsInteger(sectionId);
            dataSet->FieldByName(QStringLiteral("change")).SetAsString(QStringLiteral("0"));
        }
    }

    // Returns once the dialog is closed. Without an action registered by WhenShown beforehand
    // nobody would close it, and the test would wait on it.
    void Show(bool readOnly = false) { ShowAddSectionSimple(*view, *sections, *page, QStringLiteral("MS0001"), readOnly); }

    // The current row of a dataset as "name=value" of the names.
    static QString Row(const TDataSet& dataSet, const QStringList& names)
    {
        QStringList values;
        for (const QString& name : names) {
            const TField& field = dataSet.FieldByName(name);
            // Null is spelled out so that it can be told from an empty string; the dialog is
            // expected to leave a null in anket_id and not a zero or a blank.
            values << name + QLatin1Char('=') + (field.IsNull() ? QStringLiteral("NULL") : field.AsString());
        }
        return values.join(QLatin1Char(' '));
    }
    QString SectionRow() const
    {
        return Row(*sections, {QStringLiteral("section_co"), QStringLiteral("anket_id"), QStringLiteral("change")});
    }
    QString ViewRow() const
    {
        return Row(*view, {QStringLiteral("section_co"), QStringLiteral("anket_id"), QStringLiteral("change"),
                           QStringLiteral("f_or_p"), QStringLiteral("person_c")});
    }
    // The page's questionnaires as "id:person_c:f_or_p".
    QString Ankets() const
    {
        QStringList rows;
        // The rows are read by index, so the page's current questionnaire stays where it is. A
        // questionnaire without a type ends in a bare colon, as in "3:ABC001:".
        TKVBBatchQuery& ankets = page->dsAnkets();
        for (int row = 0; row < ankets.RecordCount(); ++row)
            rows << QStringLiteral("%1:%2:%3")
                        .arg(ankets.ValueAt(row, ankets.FieldByName(QStringLiteral("anket_id")).Index()).toString(),
                             ankets.ValueAt(row, ankets.FieldByName(QStringLiteral("person_c")).Index()).toString(),
                             ankets.ValueAt(row, ankets.FieldByName(QStringLiteral("f_or_p")).Index()).toString());
        return rows.join(QLatin1Char(','));
    }
    // The page and the sections saved.
    void Save()
    {
        // The questionnaires are saved first, then the sections that refer to them by anket_id.
        page->UpdateEdit();
        sections->UpdateBatch(arAll);
    }

    // Created by Open and empty before it, so a test calls Open before AppendSection, Show or the
    // row texts.
    std::unique_ptr<TTestAnketPage> page;
    std::unique_ptr<TKVBBatchQuery> sections;
    std::unique_ptr<TKVBClientDataSet> view;
};

TEST_F(AddSectionTest, AnExistingQuestionnaireIsReferredToByItsCodeInLatinLetters)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"));
    AddAnket(2, QStringLiteral("T20P2"), QStringLiteral("I"));
    Open();
    AppendSection(1);
    bool closed = false;
    WhenShown([&](TAddSectionSimpleForm& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Открытие раздела"));
        EXPECT_EQ(dialog.ceDepoAccCode->text(), QStringLiteral("MS0001"));
        EXPECT_FALSE(dialog.edPersonCod->isEnabled());
        Choose(dialog.rgAction, QStringLiteral("Существующая"));
        EXPECT_TRUE(dialog.edPersonCod->isEnabled());
        // The type belongs to a questionnaire being entered; one referred to by its code has none
        // to choose here.
        EXPECT_FALSE(dialog.rgAnketType->isEnabled());
        // Cyrillic А, В and С typed for the Latin look-alikes.
        dialog.edPersonCod->SetText(QStringLiteral("АВС001"));
        // Even with a code typed there is nothing to edit for an existing questionnaire, so the
        // button stays disabled.
        EXPECT_FALSE(dialog.btnAnketa->isEnabled());
        dialog.ceSection->setText(kSection17_AddSection);
        dialog.btOk->click();
        closed = !dialog.isVisible();
    });
    Show();

    EXPECT_TRUE(closed);
    EXPECT_EQ(MessageTexts(), QStringList{});
    // The reference becomes a questionnaire row of its own, with the code in Latin letters and no
    // type. Its id is 3, one above the highest on the page.
    EXPECT_EQ(Ankets(), QStringLiteral("1:T20P1:J,2:T20P2:I,3:ABC001:"));
    EXPECT_EQ(SectionRow(), QStringLiteral("section_co=12345678901234567 anket_id=3 change=2"));
    // The view row keeps the code as it was typed, while the questionnaire row holds the converted
    // one.
    EXPECT_EQ(ViewRow(), QStringLiteral("section_co=12345678901234567 anket_id=3 change=2 f_or_p=NULL "
                                        "person_c=АВС001"));
    // The page's counter has moved past the 3 just given out.
    EXPECT_EQ(page->FAnketID, 4);
    Save();
    EXPECT_EQ(StoredAnkets(), QStringLiteral("1:T20P1,2:T20P2,3:ABC001"));
    EXPECT_EQ(Column(QStringLiteral("select section_co || ':' || anket_id || ':' || change from o90_sections "
                                    "where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("12345678901234567:3:2"));
}

TEST_F(AddSectionTest, ANewQuestionnaireMustBeEnteredAndCancelTakesBackEverythingTheDialogAdded)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"));
    Open();
    AppendSection(1);
    // Stands in for the user in the questionnaire editor: enters a name and accepts.
    page->editorAction = [](TTestAnketEditor& e) {
        e.Row().FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Новый"));
        return int(QDialog::Accepted);
    };
    // The answers are used up in the order in which the messages appear, so they are queued in the
    // order of the steps below.
    messages.Answer(IDOK);  // "Не введена новая анкета"
    messages.Answer(IDYES); // "Вставить новую анкету <T20N> в поручение?"
    WhenShown([&](TAddSectionSimpleForm& dialog) {
        Choose(dialog.rgAction, QStringLiteral("Новая"));
        EXPECT_EQ(dialog.rgAnketType->Value(), QStringLiteral("J"));
        EXPECT_FALSE(dialog.btnAnketa->isEnabled());
        dialog.edPersonCod->SetText(QStringLiteral("T20N"));
        EXPECT_TRUE(dialog.btnAnketa->isEnabled());
        dialog.ceSection->setText(kSection17_AddSection);
        // A code alone is not enough for a new questionnaire: OK reports that it was not entered
        // and leaves the dialog open.
        dialog.btOk->click();
        EXPECT_TRUE(dialog.isVisible());
        // Changes the type from the preset "J" before the editor opens, so the page is asked for
        // atPhys and the questionnaire is listed with "I".
        Choose(dialog.rgAnketType, QStringLiteral("Физическое лицо"));
        dialog.btnAnketa->click();
        EXPECT_EQ(page->lastKind, atPhys);
        EXPECT_EQ(page->lastRole, ptClient);
        EXPECT_EQ(Ankets(), QStringLiteral("1:T20P1:J,2:T20N:I"));
        // With the dialog still open the two rows differ: the section row already has its code and
        // change=1, while the view row has the questionnaire but keeps section_co and change as
        // they were. OK is what brings them into line.
        EXPECT_EQ(ViewRow(), QStringLiteral("section_co=NULL anket_id=2 change=0 f_or_p=I person_c=T20N"));
        EXPECT_EQ(SectionRow(), QStringLiteral("section_co=12345678901234567 anket_id=2 change=1"));
        dialog.btCancel->click();
    });
    Show();

    EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("Не введена новая анкета"),
                                           QStringLiteral("Вставить новую анкету <T20N> в поручение?")}));
    // The section was appended for this dialog, so cancelling removes the row from both datasets
    // instead of restoring values.
    EXPECT_EQ(sections->RecordCount(), 0);
    EXPECT_EQ(view->RecordCount(), 0);
    EXPECT_EQ(Ankets(), QStringLiteral("1:T20P1:J"));
    // Saving after the cancel shows that no insert was left pending for the questionnaire or the
    // section.
    Save();
    EXPECT_EQ(StoredAnkets(), QStringLiteral("1:T20P1"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from o90_sections where doc_id = %1").arg(docId)).toInt(), 0);
}

// The section typed and the new questionnaire entered at once, the edit
// never left: the row the questionnaire posts takes the typed code, which
// the edit still shows and OK keeps.
TEST_F(AddSectionTest, ASectionTypedJustBeforeANewQuestionnaireKeepsItsCode)
{
    Open();
    AppendSection(1);
    page->editorAction = [](TTestAnketEditor& e) {
        e.Row().FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Новый"));
        return int(QDialog::Accepted);
    };
    messages.Answer(IDYES); // "Вставить новую анкету <T20N> в поручение?"
    QString shown;
    QString posted;
    WhenShown([&](TAddSectionSimpleForm& dialog) {
        dialog.ceSection->setText(kSection17_AddSection);
        Choose(dialog.rgAction, QStringLiteral("Новая"));
        dialog.edPersonCod->SetText(QStringLiteral("T20N"));
        dialog.btnAnketa->click();
        // Read while the dialog is open. After OK the same values would not show whether entering
        // the questionnaire had already posted the typed code.
        shown = dialog.ceSection->text();
        posted = SectionRow();
        dialog.btOk->click();
    });
    Show();
    EXPECT_EQ(shown, kSection17_AddSection);
    EXPECT_EQ(posted, QStringLiteral("section_co=12345678901234567 anket_id=1 change=1"));
    EXPECT_EQ(SectionRow(), QStringLiteral("section_co=12345678901234567 anket_id=1 change=1"));
    // The type was not touched, so the preset "J" is what the new questionnaire and the view row
    // carry.
    EXPECT_EQ(ViewRow(), QStringLiteral("section_co=12345678901234567 anket_id=1 change=1 f_or_p=J person_c=T20N"));
}

TEST_F(AddSectionTest, WithoutQuestionnaireDeletesTheSectionsQuestionnaire)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"));
    AddAnket(2, QStringLiteral("T20P2"), QStringLiteral("J"));
    // The section refers to questionnaire 2, so the dialog opens with action "2" and that
    // questionnaire's code.
    AddSection(1, kSection17_AddSection, QStringLiteral("2"), 2);
    Open();
    WhenShown([&](TAddSectionSimpleForm& dialog) {
        EXPECT_EQ(dialog.edPersonCod->Text(), QStringLiteral("T20P2"));
        EXPECT_EQ(dialog.rgAction->Value(), QStringLiteral("2"));
        Choose(dialog.rgAction, QStringLiteral("Без анкеты"));
        EXPECT_EQ(dialog.edPersonCod->Text(), QString());
        dialog.btOk->click();
    });
    Show();

    EXPECT_EQ(MessageTexts(), QStringList{});
    // Choosing no questionnaire removes number 2 from the page and not merely the reference to it;
    // number 1 belongs to no section and stays.
    EXPECT_EQ(Ankets(), QStringLiteral("1:T20P1:J"));
    EXPECT_EQ(SectionRow(), QStringLiteral("section_co=12345678901234567 anket_id=NULL change=0"));
    EXPECT_EQ(ViewRow(), QStringLiteral("section_co=12345678901234567 anket_id=NULL change=0 f_or_p=NULL "
                                        "person_c=NULL"));
    Save();
    EXPECT_EQ(StoredAnkets(), QStringLiteral("1:T20P1"));
    EXPECT_EQ(Column(QStringLiteral("select coalesce(anket_id::text, 'NULL') || ':' || change from o90_sections "
                                    "where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("NULL:0"));
}

TEST_F(AddSectionTest, CancelOnAnExistingSectionPutsItsValuesBack)
{
    AddAnket(2, QStringLiteral("T20P2"), QStringLiteral("J"));
    AddSection(1, kSection17_AddSection, QStringLiteral("2"), 2);
    Open();
    // Taken before the dialog opens, as the values that cancelling has to bring back.
    const QString section = SectionRow();
    const QString shown = ViewRow();
    WhenShown([&](TAddSectionSimpleForm& dialog) {
        // Also seventeen long, so the length plays no part; the code and the action are both
        // changed before the cancel.
        dialog.ceSection->setText(QStringLiteral("76543210987654321"));
        Choose(dialog.rgAction, QStringLiteral("Без анкеты"));
        dialog.btCancel->click();
    });
    Show();

    EXPECT_EQ(SectionRow(), section);
    EXPECT_EQ(ViewRow(), shown);
    EXPECT_EQ(Ankets(), QStringLiteral("2:T20P2:J"));
    // The values are not simply written over again: the row must not remain marked as changed, or
    // a later save would write it.
    EXPECT_FALSE(sections->HasPendingChanges());
}

TEST_F(AddSectionTest, TheSectionMustBeGivenAndIsAskedAboutWhenNotSeventeenLong)
{
    struct Case
    {
        QString section;
        // Zero means that no answer is queued, either because no message is expected or because
        // the message needs no decision.
        int answer;
        QStringList asked;
        // Whether OK closes the dialog. Yes to the question means that the user wants to correct
        // the code, so it stays open; No accepts the 16 characters as they are.
        bool closes;
    };
    const QString question = QStringLiteral("Длина поля «Раздел счета депо» должна быть равна 17.\r"
                                            "Исправить введенное значение?");
    const Case cases[] = {
        {QString(), 0, {QStringLiteral("Поле «Раздел счета депо» должно быть заполнено")}, false},
        {QStringLiteral("   "), 0, {QStringLiteral("Поле «Раздел счета депо» должно быть заполнено")}, false},
        {kSection17_AddSection.left(16), IDYES, {question}, false},
        {kSection17_AddSection.left(16), IDNO, {question}, true},
        {kSection17_AddSection, 0, {}, true},
    };
    Open();
    int sectionId = 0;
    for (const Case& c : cases) {
        AppendSection(++sectionId);
        // The recorder collects messages over the whole loop, so each case looks only at those
        // after this count.
        const size_t before = messages.Messages().size();
        if (c.answer)
            messages.Answer(c.answer);
        bool closed = false;
        WhenShown([&](TAddSectionSimpleForm& dialog) {
            dialog.ceSection->setText(c.section);
            dialog.btOk->click();
            // Noted inside the action, because WhenShown closes a dialog that is still open right
            // afterwards.
            closed = !dialog.isVisible();
        });
        Show();
        EXPECT_EQ(MessageTexts().mid(int(before)), c.asked) << c.section.toStdString();
        EXPECT_EQ(closed, c.closes) << c.section.toStdString();
        if (c.closes)
            EXPECT_EQ(sections->FieldByName(QStringLiteral("section_co")).AsString(), c.section);
    }
}

TEST_F(AddSectionTest, TheHighestQuestionnaireIdOfThePageNeverGoesDown)
{
    AddAnket(1, QStringLiteral("T20P1"), QStringLiteral("J"));
    AddAnket(2, QStringLiteral("T20P2"), QStringLiteral("J"));
    AddAnket(9, QStringLiteral("T20P9"), QStringLiteral("J"));
    AddSection(1, kSection17_AddSection, QStringLiteral("2"), 9);
    Open();
    // On opening, the counter stands at the highest id loaded, not at the number of
    // questionnaires, which is 3.
    EXPECT_EQ(page->FAnketID, 9);
    WhenShown([](TAddSectionSimpleForm& dialog) {
        Choose(dialog.rgAction, QStringLiteral("Без анкеты"));
        dialog.btOk->click();
    });
    Show();
    AppendSection(2);
    WhenShown([](TAddSectionSimpleForm& dialog) {
        Choose(dialog.rgAction, QStringLiteral("Существующая"));
        dialog.edPersonCod->SetText(QStringLiteral("T20X"));
        dialog.ceSection->setText(kSection17_AddSection);
        dialog.btOk->click();
    });
    Show();
    // With 9 deleted the highest id on the page is 2, so the reference gets 3. The counter stays
    // at 9 all the same.
    EXPECT_EQ(Ankets(), QStringLiteral("1:T20P1:J,2:T20P2:J,3:T20X:"));
    EXPECT_EQ(page->FAnketID, 9);

    // The page's next questionnaire goes on after every id given out.
    page->editorAction = [](TTestAnketEditor&) { return int(QDialog::Accepted); };
    // Ten and not four: the page counts on from its own counter, so the id of the deleted
    // questionnaire 9 is not given out again.
    EXPECT_EQ(page->OpenAnket(QString(), atJuriClr, ptNormal, true), 10);
    Save();
    EXPECT_EQ(StoredAnkets(), QStringLiteral("1:T20P1,2:T20P2,3:T20X,10:"));
}

TEST_F(AddSectionTest, TheQuestionnaireButtonEditsTheSectionsOwnQuestionnaire)
{
    AddAnket(2, QStringLiteral("T20P2"), QStringLiteral("J"), QStringLiteral("name"), QStringLiteral("'Старое'"));
    // With change "1" the questionnaire is the section's own, so its type is shown and the button
    // can open it.
    AddSection(1, kSection17_AddSection, QStringLiteral("1"), 2);
    Open();
    page->editorAction = [](TTestAnketEditor& e) {
        e.Row().FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Новое"));
        return int(QDialog::Accepted);
    };
    WhenShown([&](TAddSectionSimpleForm& dialog) {
        EXPECT_EQ(dialog.rgAnketType->Value(), QStringLiteral("J"));
        // Inside the lambda a failed ASSERT leaves the lambda only; WhenShown then closes the
        // dialog as cancelled and the test goes on.
        ASSERT_TRUE(dialog.btnAnketa->isEnabled());
        dialog.btnAnketa->click();
        // An already entered questionnaire is opened in the role ptNormal, whereas the new one in
        // the cancel test above was opened as ptClient.
        EXPECT_EQ(page->lastRole, ptNormal);
        dialog.btOk->click();
    });
    Show();

    EXPECT_EQ(MessageTexts(), QStringList{});
    EXPECT_EQ(Ankets(), QStringLiteral("2:T20P2:J"));
    EXPECT_EQ(SectionRow(), QStringLiteral("section_co=12345678901234567 anket_id=2 change=1"));
    Save();
    EXPECT_EQ(Column(QStringLiteral("select anket_id || ':' || name from ankets where doc_id = %1").arg(docId)),
              QStringLiteral("2:Новое"));
}

TEST_F(AddSectionTest, ASectionStoredWithoutQuestionnaireButWithACodeShowsTheExistingOne)
{
    AddAnket(2, QStringLiteral("T20P2"), QStringLiteral("J"));
    // The row contradicts itself: change says no questionnaire, yet anket_id names one. The dialog
    // goes by the code it finds and shows the action for an existing one.
    AddSection(1, kSection17_AddSection, QStringLiteral("0"), 2);
    Open();
    WhenShown([&](TAddSectionSimpleForm& dialog) {
        EXPECT_EQ(dialog.rgAction->Value(), QStringLiteral("2"));
        EXPECT_EQ(dialog.edPersonCod->Text(), QStringLiteral("T20P2"));
        EXPECT_TRUE(dialog.edPersonCod->isEnabled());
        // OK without touching a control still settles the contradiction: change becomes "2", and
        // the questionnaire row keeps its code but loses its type "J".
        dialog.btOk->click();
    });
    Show();
    EXPECT_EQ(MessageTexts(), QStringList{});
    // A reference carries no data of its own.
    EXPECT_EQ(Ankets(), QStringLiteral("2:T20P2:"));
    EXPECT_EQ(SectionRow(), QStringLiteral("section_co=12345678901234567 anket_id=2 change=2"));
}

TEST_F(AddSectionTest, WithoutAChosenActionOnlyAnEnabledActionGroupAsksForOne)
{
    // The statement gives no value for change, and the dialog comes up with no action chosen.
    Exec(QStringLiteral("insert into o90_sections (doc_id, section_id, section_co) values (%1, 1, '%2')")
             .arg(docId)
             .arg(kSection17_AddSection));
    Open();
    struct Case
    {
        bool actionEnabled;
        QStringList asked;
        bool closes;
    };
    const Case cases[] = {
        {true, {QStringLiteral("Не задан режим работы с анкетой")}, false},
        {false, {}, true},
    };
    for (const Case& c : cases) {
        const size_t before = messages.Messages().size();
        bool closed = false;
        bool groupEnabled = false;
        WhenShown([&](TAddSectionSimpleForm& dialog) {
            groupEnabled = dialog.rgAction->isEnabled();
            EXPECT_EQ(dialog.rgAction->Value(), QString());
            dialog.btOk->click();
            closed = !dialog.isVisible();
        });
        // The test creates the dialog itself because the group has to be switched before the
        // dialog is shown. EditSectionInDialog then runs this very dialog, and WhenShown finds it
        // among the top-level windows.
        TAddSectionSimpleForm dialog;
        dialog.SetActionEnabled(c.actionEnabled);
        EditSectionInDialog(*view, *sections, *page, QStringLiteral("MS0001"), false, dialog);
        EXPECT_EQ(groupEnabled, c.actionEnabled);
        EXPECT_EQ(MessageTexts().mid(int(before)), c.asked) << c.actionEnabled;
        EXPECT_EQ(closed, c.closes) << c.actionEnabled;
    }
    EXPECT_EQ(Ankets(), QString());
}

TEST_F(AddSectionTest, AReadOnlyDialogChangesNothing)
{
    AddAnket(2, QStringLiteral("T20P2"), QStringLiteral("J"));
    AddSection(1, kSection17_AddSection, QStringLiteral("2"), 2);
    Open();
    const QString section = SectionRow();
    WhenShown([&](TAddSectionSimpleForm& dialog) {
        // The group is disabled while the two edits are only read-only, so their texts stay
        // readable and can still be selected.
        EXPECT_FALSE(dialog.rgAction->isEnabled());
        EXPECT_TRUE(dialog.ceSection->ReadOnly());
        EXPECT_TRUE(dialog.edPersonCod->ReadOnly());
        // OK is pressed rather than Cancel, since accepting is the way on which values would
        // otherwise be written.
        dialog.btOk->click();
    });
    Show(true);
    EXPECT_EQ(SectionRow(), section);
    EXPECT_EQ(Ankets(), QStringLiteral("2:T20P2:J"));
    EXPECT_FALSE(sections->HasPendingChanges());
}


// Works without the database: the lookup's statement is compared as text and never run, and the
// section check is called directly without showing the dialog.
TEST(AddSectionCodeEditTest, TheSectionLookupOffersTheAccountsSectionsAndChecksTheSection)
{
    RecordingMessageService messages;
    ScopedMessageService scope(messages);
    TKVBClientDataSet rows;
    for (const char* name : {"doc_id", "section_id", "section_co", "anket_id", "change"}) {
        TFieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = ftString;
        def.size = 20;
        rows.FieldDefs().push_back(def);
    }
    rows.CreateDataSet();
    rows.Append();
    TfrmOrderAnketBaseView page;
    TAddSectionCodeEditForm dialog;
    // The same table serves as section rows and as view rows. Its one row is still being inserted,
    // just as a newly added section is on the order page.
    dialog.SetSection(&page, &rows, &rows, QStringLiteral("MS'01"));
    // The account is data: its apostrophe cannot end the literal.
    EXPECT_EQ(dialog.ceSection->SQLText(), QStringLiteral("select s.section_code\nfrom sections s\n"
                                                          "where s.account_code = 'MS''01'\norder by 1"));
    // No section has been entered yet, so the check fails with the first of the two messages
    // counted below.
    EXPECT_FALSE(dialog.CheckSection());
    dialog.ceSection->SetText(kSection17_AddSection.left(16));
    // Declines to correct the 16-character code, so the check passes with the code as it is. This
    // question is the second message.
    messages.Answer(IDNO);
    EXPECT_TRUE(dialog.CheckSection());
    EXPECT_EQ(messages.Messages().size(), 2u);
    dialog.SetRdOnly(true);
    EXPECT_TRUE(dialog.ceSection->ReadOnly());
}

} // namespace
