// A working day in the directories through InstallProgram(): in the item
// editor of each directory below (those whose rows the window edits through
// an item editor and saves on OK), a row is added, edited, the
// window saved with OK, reopened and the row found as typed; then deleted,
// saved, and gone on the next opening. A directory that only edits its rows
// has one edited and found again; one that an editor opens for its own row
// (a section's accounts, a participant's requisites) is opened that way.
// Saving reopens the window's rows behind the item editor, which once told an
// editor's dead control.
#include "../mainwindow/MainWindowTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DataSet.h"
#include "core/locks/CounterList.h"
#include "coreui/DialogRunner.h"
#include "directories/items/DirectoryItemSecurity.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "directories/window/DirectoryForm.h"
#include "directories/window/DirectoryTypes.h"
#include "directories/window/ShowDirectory.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/forms/DirectoryItemBase.h"
#include "mainwindow/ports/Directories.h"
#include "program/InstallProgram.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using TValues = std::vector<std::pair<QString, QString>>;

// One directory: the button that adds, the values typed in a new row (the
// first is the key the row is found by), the value typed when it is edited,
// and the rows it needs first.
struct TDirectoryCase
{
    TDirectoryType type;
    const char* addButton;
    TValues added;
    std::pair<QString, QString> edited;
    const char* needs = "";
    // A directory that only edits the rows it has: the row of the first
    // value is edited, found again, and kept.
    bool editOnly = false;
    // The rows above the directory's, as the editor that opens it names them.
    const char* parentField = "";
    const char* parentValue = "";
    TValType parentType = vtString;
    // Runs in the editor of a new row before the values are typed: the
    // first step of an editor that has one.
    std::function<void(QDialog&)> prepare;
};

// A security starts from its issuer, registrar and registration number; the
// editor then gives it a free code and the program's own data centre.
void SecurityFirstStep(QDialog& dialog)
{
    auto& editor = dynamic_cast<TfrmDirectoryItemSecurity&>(dialog);
    editor.edNewIssuer->setText(QStringLiteral("Эмитент проверки"));
    editor.edFirstRegistrar->SetText(QStringLiteral("ZQREG9"));
    editor.edFirstStateRegi->setText(QStringLiteral("1-01-99999-Z"));
    EXPECT_TRUE(editor.btNextClick());
}

QString S(const char* text) { return QString::fromUtf8(text); }

const std::vector<TDirectoryCase>& Cases()
{
    static const std::vector<TDirectoryCase> cases = {
        {dtCountries, "btAdd", {{S("country_code"), S("ZQ")}, {S("short_name"), S("Страна")}},
         {S("short_name"), S("Страна новая")}},
        {dtCurrencies, "btAdd", {{S("currency_code"), S("ZQZ")}, {S("name"), S("Валюта")}},
         {S("name"), S("Валюта новая")}},
        {dtRegions, "btAdd", {{S("region_code"), S("ZQ1")}, {S("country_code"), S("RU")}, {S("name"), S("Регион")}},
         {S("name"), S("Регион новый")}},
        {dtBases, "btAdd", {{S("base"), S("Основание проверки")}}, {S("base"), S("Основание проверки новое")}},
        {dtDeponents, "btAdd", {{S("person_code"), S("ZQDEP1")}, {S("short_name"), S("Депонент")}},
         {S("short_name"), S("Депонент новый")}},
        {dtClients, "btAdd", {{S("person_code"), S("ZQCLI1")}, {S("short_name"), S("Клиент")}},
         {S("short_name"), S("Клиент новый")}},
        {dtAccounts, "btAdd",
         {{S("account_code"), S("ZQACC0000001")}, {S("account_type"), S("S")}, {S("person_code"), S("ZQOWN1")}},
         {S("agr_num"), S("17")},
         "insert into persons (person_code, short_name, is_deponent) values ('ZQOWN1', 'Владелец', 'Y')"},
        {dtSections, "btAdd",
         {{S("section_code"), S("ZQSEC00000000001")}, {S("section_type"), S("00")}, {S("person_code"), S("ZQOWN1")},
          {S("account_code"), S("ZQACC0000001")}},
         {S("section_id"), S("17")},
         "insert into persons (person_code, short_name, is_deponent) values ('ZQOWN1', 'Владелец', 'Y');"
         "insert into accounts (person_code, account_code, account_type) values ('ZQOWN1', 'ZQACC0000001', 'S')"},
        {dtIssuers, "btAdd", {{S("person_code"), S("ZQISS1")}, {S("short_name"), S("Эмитент")}},
         {S("short_name"), S("Эмитент новый")}},
        {dtDistributionCenters, "btAdd",
         {{S("distribution_center"), S("ZQ1")}, {S("person_code"), S("ZQDC1")}, {S("name"), S("Центр")}},
         {S("name"), S("Центр новый")}},
        {dtIntermediaries, "btAdd", {{S("intm_name"), S("Посредник проверки")}, {S("intm_code"), S("ZQINT1")}},
         {S("intm_inn"), S("7700000000")}},
        // The registrators' view computes two of its flags: the rows go to persons.
        {dtRegistrators, "btAdd", {{S("person_code"), S("ZQREG1")}, {S("short_name"), S("Регистратор")}},
         {S("short_name"), S("Регистратор новый")}},
        {dtTrztContragents, "btAdd", {{S("person_code"), S("ZQTRZ1")}, {S("inn"), S("7700000001")}, {S("short_name"), S("Участник")}},
         {S("short_name"), S("Участник новый")}},
        {dtSecurities, "btAdd", {{S("short_name"), S("Бумага проверки")}, {S("issue_type"), S("CPC")},
                                  {S("pool_name"), S("Пул проверки")}},
         {S("short_name"), S("Бумага проверки новая")},
         "insert into persons (person_code, short_name, is_registrator) values ('ZQREG9', 'Регистратор', 'Y')",
         false, "", "", vtString, SecurityFirstStep},
        {dtKVB_BankProps, "btAdd",
         {{S("proper_cod"), S("ZQPROP1")}, {S("currency_c"), S("RUB")}, {S("bank_name"), S("Банк")}},
         {S("bank_name"), S("Банк новый")}},
        // Opened by a settlement participant's editor, for that participant.
        {dtBankProps, "btAdd",
         {{S("proper_cod"), S("ZQPROP2")}, {S("bank_name"), S("Банк")}},
         {S("bank_name"), S("Банк новый")},
         "insert into trzt_contragents (trzt_contragent_id, person_code, inn, short_name) overriding system value "
         "values (990001, 'ZQBANK1', '7700000002', 'Участник расчетов')",
         false, "person_id", "990001", vtInteger},
        {dtTransform, "btAdd", {{S("description"), S("Преобразование проверки")}, {S("doc_type"), S("TRANZIT")}},
         {S("description"), S("Преобразование проверки новое")}},
        // Opened by a section's editor, for that section.
        {dtPayOrderAccounts, "btAdd",
         {{S("number"), S("40702810000000000001")}, {S("currency"), S("RUB")}, {S("bic"), S("044525225")},
          {S("owner_code"), S("ZQOWN1")}},
         {S("bic"), S("044525000")},
         "insert into persons (person_code, short_name, is_deponent) values ('ZQOWN1', 'Владелец', 'Y');"
         "insert into accounts (person_code, account_code, account_type) values ('ZQOWN1', 'ZQACC0000001', 'S');"
         "insert into sections (person_code, account_code, section_code, section_type) values ('ZQOWN1', "
         "'ZQACC0000001', 'ZQSEC00000000001', '00')",
         false, "PERSON_CODE;ACCOUNT_CODE;SECTION_CODE", "ZQOWN1;ZQACC0000001;ZQSEC00000000001"},
        // The directories of their own (plug-ins): each appends its row and edits it in its editor.
        {dtTranzitContragents, "btAdd", {{S("person_code"), S("ZQTC00000001")}, {S("name"), S("Контрагент")}},
         {S("name"), S("Контрагент новый")}},
        {dtContragents, "btAdd", {{S("person_code"), S("ZQRC00000001")}, {S("short_name"), S("Контрагент")}},
         {S("short_name"), S("Контрагент новый")}},
        {dtOwnerList, "btAdd", {{S("person_code"), S("ZQOL00000001")}, {S("name"), S("Владелец списка")}},
         {S("name"), S("Владелец списка новый")}},
        {dtPeriods, "", {{S("order_type_id"), S("63")}}, {S("period"), S("7")}, "", true},
        {dtRpzClients, "", {{S("rpztr_code"), S("ZQRPZ1")}}, {S("short_name"), S("Клиент репозитария новый")},
         "insert into rpz_clients (rpztr_code, short_name, in_use) values ('ZQRPZ1', 'Клиент репозитария', 'Y')", true},
    };
    return cases;
}

class DirectoryEditorsInProgram : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallProgram();
        // The program's start makes the counters new rows take their keys from.
        m_counterConnections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_counterConnections.get());
        // The program's message boxes are answered by the test.
        m_answers = std::make_unique<ScopedMessageService>(messages);
        // The user edits the directories.
        Exec(QStringLiteral("insert into s_group_members (user_id, group_id) select %1, group_id from s_groups "
                            "where group_name = 'Все разрешения' and not exists (select 1 from s_group_members m "
                            "where m.user_id = %1 and m.group_id = s_groups.group_id)")
                 .arg(userId));
    }

    void TearDown() override
    {
        m_answers.reset();
        if (m_counterConnections) {
            FreeCounterList();
            m_counterConnections.reset();
        }
        MainWindowDbTest::TearDown();
    }

    // Opens the type's directory window, runs the step in it and closes it with OK.
    void InWindow(const TDirectoryCase& c, const std::function<void(TfrmDirectory&)>& step)
    {
        const TDirectoryType type = c.type;
        bool shown = false;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmDirectory*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            if (!shown) {
                shown = true;
                step(*form);
            }
            form->btOk->click();
            return form->result();
        });
        if (*c.parentField)
            ShowDirectory(type, QString::fromLatin1(c.parentField), QString::fromLatin1(c.parentValue), c.parentType);
        else
            Directories().ShowDirectory(int(type));
        EXPECT_TRUE(shown) << DirectoryTypeToStr(type).toStdString();
    }

    // Presses the button that opens the item editor, and in the editor types
    // the values and presses OK; an editor that refuses is told Cancel. True
    // when the editor took the values.
    bool TypeInEditor(QAbstractButton* button, const TValues& values,
                      const std::function<void(QDialog&)>& prepare = {})
    {
        refusal.clear();
        bool taken = false;
        bool typed = false;
        // The editor is modal: it is answered once it shows. Any other
        // window that comes up is named and closed.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto* editor = dynamic_cast<TfrmDirectoryItemBase*>(modal);
            if (!editor || typed) {
                ADD_FAILURE() << "unexpected window " << modal->metaObject()->className() << " "
                              << modal->windowTitle().toStdString();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->QDialog::done(QDialog::Rejected);
                else
                    modal->close();
                return;
            }
            typed = true;
            TDataSet* row = editor->DataSource()->DataSet();
            try {
                if (prepare)
                    prepare(*editor);
                // Typing into a bound edit starts the row's editing; the test writes the fields.
                if (row->State() == dsBrowse)
                    row->Edit();
                for (const auto& [name, value] : values)
                    if (TField* field = row->FindField(name))
                        field->SetAsString(value);
                    else
                        ADD_FAILURE() << "no field " << name.toStdString();
            } catch (const Exception& e) {
                // A value the editor's row does not take is the test's fault, named here.
                ADD_FAILURE() << "typing refused: " << e.message().toStdString();
                editor->QDialog::done(QDialog::Rejected);
                return;
            }
            editor->btOk->click();
            taken = !editor->isVisible();
            QStringList errors;
            TListError& list = OrderSyntaxChecker().ListError();
            for (int i = 0; i < list.Count(); ++i)
                errors << list.GetItem(i).Description;
            refusal = errors.join(QLatin1Char('/'));
            if (!taken)
                editor->QDialog::done(QDialog::Rejected);
        });
        answer.start();
        button->click();
        return taken;
    }

    static QString Value(TfrmDirectory& form, const QString& field)
    {
        const TField* f = form.DataSet()->FindField(field);
        return f ? f->AsString().trimmed() : QStringLiteral("<no field>");
    }

    // The check's errors of the last editor that refused OK.
    QString refusal;

private:
    std::unique_ptr<ScopedMessageService> m_answers;
    std::unique_ptr<TConnectionCollection> m_counterConnections;
};

TEST_F(DirectoryEditorsInProgram, EachEditorAddsEditsAndDeletesARowThatOkSaves)
{
    for (const TDirectoryCase& c : Cases()) {
        const std::string name = DirectoryTypeToStr(c.type).toStdString();
        SCOPED_TRACE(name);
        const size_t firstMessage = messages.Messages().size();
        const auto said = [&] {
            QStringList texts;
            for (size_t i = firstMessage; i < messages.Messages().size(); ++i)
                texts << messages.Messages()[i].text;
            return texts.join(QLatin1Char('/')).toStdString();
        };
        if (*c.needs)
            Exec(QString::fromUtf8(c.needs));
        const QString keyField = c.added.front().first;
        const QString keyValue = c.added.front().second;

        bool added = false;
        bool edited = false;
        InWindow(c, [&](TfrmDirectory& form) {
            if (c.editOnly) {
                added = form.DataSet()->Locate(keyField, keyValue);
            } else {
                auto* add = form.findChild<QAbstractButton*>(QString::fromLatin1(c.addButton));
                ASSERT_NE(add, nullptr);
                added = TypeInEditor(add, c.added, c.prepare);
            }
            if (added && form.DataSet()->Locate(keyField, keyValue))
                edited = TypeInEditor(form.btEdit, {c.edited});
        });
        EXPECT_TRUE(added) << said() << refusal.toStdString();
        EXPECT_TRUE(edited) << said() << refusal.toStdString();
        // The edit of a key moves the row to its new key.
        const QString lookFor = c.edited.first == keyField ? c.edited.second : keyValue;

        QStringList seen;
        InWindow(c, [&](TfrmDirectory& form) {
            if (!form.DataSet()->Locate(keyField, lookFor))
                return;
            TValues typed = c.added;
            bool replaced = false;
            for (auto& [field, value] : typed)
                if (field == c.edited.first) {
                    value = c.edited.second;
                    replaced = true;
                }
            if (!replaced)
                typed.push_back(c.edited);
            QStringList expected;
            for (const auto& [field, value] : typed) {
                expected << field + QLatin1Char('=') + value;
                seen << field + QLatin1Char('=') + Value(form, field);
            }
            EXPECT_EQ(seen.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
            if (c.editOnly)
                return;
            messages.Answer(IDYES);
            form.btDelClick();
        });
        EXPECT_FALSE(seen.isEmpty()) << "the saved row is found again: " << said() << refusal.toStdString();
        if (c.editOnly)
            continue;

        bool still = true;
        InWindow(c, [&](TfrmDirectory& form) { still = form.DataSet()->Locate(keyField, lookFor); });
        EXPECT_FALSE(still) << "the deleted row is gone: " << said();
    }
}

} // namespace
