// The small item editors of the directory window: currencies, countries,
// names of bases, execution periods, distribution centres and repository
// clients, on the real tables where the database decides.
#include "directories/editors/DirectoryItemBaseName.h"
#include "directories/editors/DirectoryItemCountry.h"
#include "directories/editors/DirectoryItemCurrency.h"
#include "directories/editors/DirectoryItemDistributionCenter.h"
#include "directories/editors/DirectoryItemPeriod.h"
#include "directories/editors/DirectoryItemRpzClients.h"

#include "../editing/CheckResultsSupport.h"
#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kNotUnique = QStringLiteral("Неуникальное значение в ключевом поле.\r");
const QString kAboveMaximum = QStringLiteral("Установленный период исполнения превышает максимально допустимый");
const QString kBelowOneDay = QStringLiteral("Минимально допустимый период исполнения равен одному дню");

// An editor of the directory with the table it edits, its key, a key already
// in the table and how to fill a new row's other columns.
struct KeyedDirectory
{
    const char* name;
    std::function<std::unique_ptr<TfrmDirectoryItemBase>()> make;
    const char* table;
    const char* keyField;
    const char* takenKey;
    const char* insertTaken;
    const char* freeKey;
};

const KeyedDirectory kKeyedDirectories[] = {
    {"currencies", [] { return std::make_unique<TfrmDirectoryItemCurrency>(); }, "currencies", "currency_code", "ZQ1",
     "insert into currencies (currency_code, name) values ('ZQ1', 'Тестовая')", "Z'2"},
    {"countries", [] { return std::make_unique<TfrmDirectoryItemCountry>(); }, "countries", "country_code", "Q1",
     "insert into countries (country_code, short_name) values ('Q1', 'Тестовая')", "Q'"},
    {"bases", [] { return std::make_unique<TfrmDirectoryItemBaseName>(); }, "bases", "base",
     "Договор 'купли' №1", "insert into bases (base) values ('Договор ''купли'' №1')", "Договор 'мены' №2"},
};

using SimpleEditorsDb = EditingDatabaseTest;

// A key taken by a row of the table is refused on the real directory; the
// letter case does not make it another key; a free key passes, is saved
// through the window's batch and is then the one taken.
TEST_F(SimpleEditorsDb, ASecondRowWithTheSameKeyIsRefused)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    for (const KeyedDirectory& d : kKeyedDirectories) {
        SCOPED_TRACE(d.name);
        Exec(QString::fromUtf8(d.insertTaken));
        TKVBBatchQuery rows(db());
        rows.SetSQLText(QStringLiteral("select * from ") + QString::fromLatin1(d.table));
        rows.Open();
        const QString keyField = QString::fromLatin1(d.keyField);
        const QString taken = QString::fromUtf8(d.takenKey);
        std::unique_ptr<TfrmDirectoryItemBase> editor = d.make();
        rows.Append();
        editor->SetDataSet(&rows);
        for (const QString& key : {taken, taken.toLower()}) {
            rows.FieldByName(keyField).SetAsString(key);
            EXPECT_EQ(editor->ValidCheck(), kNotUnique) << key.toStdString();
        }
        const QString freeKey = QString::fromUtf8(d.freeKey);
        rows.FieldByName(keyField).SetAsString(freeKey);
        EXPECT_EQ(editor->ValidCheck(), QString());

        // Through the dialog's OK, as the window shows it.
        editor->show();
        editor->btOk->click();
        EXPECT_FALSE(editor->isVisible());
        rows.Post();
        editor->UpdateBatch(&rows);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from %1 where %2 = '%3'")
                             .arg(QString::fromLatin1(d.table), keyField,
                                  QString(freeKey).replace(QLatin1Char('\''), QStringLiteral("''"))))
                      .toInt(),
                  1);

        // The saved row, edited again, is the only one with its key.
        ASSERT_TRUE(rows.Locate(keyField, freeKey));
        rows.Edit();
        EXPECT_EQ(editor->ValidCheck(), QString());
        rows.Cancel();
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

// The code is the only required field: a currency without one cannot be
// saved, while its name may stay empty.
TEST_F(SimpleEditorsDb, ACurrencyWithoutCodeCannotBeSavedAndItsNameMayBeEmpty)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TKVBBatchQuery rows(db());
    rows.SetSQLText(QStringLiteral("select * from currencies"));
    rows.Open();
    rows.Append();
    TfrmDirectoryItemCurrency editor;
    editor.SetDataSet(&rows);
    EXPECT_FALSE(editor.edCurrencyCode->ReadOnly());
    editor.show();
    editor.btOk->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Невозможно сохранить изменения - \r") + kNotUnique});

    // The check itself names the code only.
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(editor.SyntaxCheck());
    EXPECT_EQ(ReportedDescriptions(), QStringList{QStringLiteral("Обязательное поле \"Код валюты\" должно быть заполнено")});
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), editor.edCurrencyCode);

    OrderSyntaxChecker().BeginChecking();
    rows.FieldByName(QStringLiteral("currency_code")).SetAsString(QStringLiteral("ZQ3"));
    EXPECT_TRUE(editor.SyntaxCheck());
    EXPECT_EQ(OrderSyntaxChecker().ListError().Count(), 0);
    editor.btOk->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    rows.Post();
    editor.UpdateBatch(&rows);
    EXPECT_EQ(Scalar(QStringLiteral("select coalesce(name, '<null>') from currencies where currency_code = 'ZQ3'")),
              QVariant(QStringLiteral("<null>")));
}

// The country's code is required the same way, and its codes are capitals
// whatever is typed.
TEST_F(SimpleEditorsDb, TheCountryCodeIsRequiredAndTheCodesAreCapitals)
{
    TKVBBatchQuery rows(db());
    rows.SetSQLText(QStringLiteral("select * from countries"));
    rows.Open();
    rows.Append();
    TfrmDirectoryItemCountry editor;
    editor.SetDataSet(&rows);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Страна"));
    EXPECT_FALSE(editor.SyntaxCheck());
    EXPECT_EQ(ReportedDescriptions(),
              QStringList{QStringLiteral("Обязательное поле \"Код страны (альфа 2)\" должно быть заполнено")});
    EXPECT_EQ(FirstControlOf(ReportedAt(0)), editor.edCountryCode);
    for (TkvbDBEdit* edit : {editor.edCountryCode, editor.edCountryCodeA3, editor.edCountryCodeNum}) {
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("ru"));
        EXPECT_EQ(edit->text(), QStringLiteral("RU")) << edit->objectName().toStdString();
    }
    QTest::keyClicks(editor.edShortName, QStringLiteral("Rossiya"));
    EXPECT_EQ(editor.edShortName->text(), QStringLiteral("Rossiya"));
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(editor.SyntaxCheck());
    EXPECT_EQ(OrderSyntaxChecker().ListError().Count(), 0);
    rows.Cancel();
}

// A base name is one line: Enter typed into the memo is swallowed.
TEST_F(SimpleEditorsDb, TheBaseNameMemoSwallowsEnter)
{
    TKVBBatchQuery rows(db());
    rows.SetSQLText(QStringLiteral("select * from Bases"));
    rows.Open();
    rows.Append();
    TfrmDirectoryItemBaseName editor;
    editor.SetDataSet(&rows);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Основание"));
    EXPECT_FALSE(editor.meBaseName->isReadOnly());
    QTest::keyClicks(editor.meBaseName, QStringLiteral("Dogovor"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(editor.meBaseName, key);
    QTest::keyClicks(editor.meBaseName, QStringLiteral(" meny"));
    EXPECT_EQ(editor.meBaseName->toPlainText(), QStringLiteral("Dogovor meny"));
    rows.Cancel();
}

// The range of a default period as the dialog's OK checks it.
TEST(SimpleEditors, APeriodMustLieBetweenOneDayAndTheMaximum)
{
    const struct
    {
        QVariant period;
        QVariant maximum;
        QString refusal;
    } cases[] = {
        {5, 30, QString()},
        {30, 30, QString()},
        {31, 30, kAboveMaximum},
        {0, 30, kBelowOneDay},
        {QVariant(), 30, kBelowOneDay},
        {999, QVariant(), QString()},  // no maximum set
        {999, 0, QString()},           // a maximum of 0 is none
        {0, QVariant(), kBelowOneDay},
        {QStringLiteral("12"), QStringLiteral("10"), kAboveMaximum},
        {QStringLiteral("30.0"), QStringLiteral("30"), QString()},  // a decimal column's text
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeriodRangeError(c.period, c.maximum), c.refusal)
            << c.period.toString().toStdString() << " / " << c.maximum.toString().toStdString();
}

class PeriodEditorDb : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                            "hde_max_period, in_use, f_calc_exec_period) "
                            "values ('ZT''1', 'Тестовое поручение', 5, 'ORDER', 5, 30, 'Y', 'Y')"));
    }
};

// Only the period is edited; a period out of range is refused with its own
// warning and the dialog stays; a period in range is saved.
TEST_F(PeriodEditorDb, OkRefusesAPeriodOutOfRangeAndSavesOneInRange)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TKVBBatchQuery rows(db());
    rows.SetSQLText(QStringLiteral("select oc.* from order_codes oc where oc.order_type_id = 'ZT''1'"));
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 1);
    TfrmDirectoryItemPeriod editor;
    editor.SetDataSet(&rows);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Период исполнения типа поручения"));
    EXPECT_EQ(editor.edOrderTypeId->text(), QStringLiteral("ZT'1"));
    EXPECT_EQ(editor.edOrderName->text(), QStringLiteral("Тестовое поручение"));
    EXPECT_EQ(editor.edMaxPeriod->text(), QStringLiteral("30"));
    for (TkvbDBEdit* shown : {editor.edOrderTypeId, editor.edOrderName, editor.edDefPeriod, editor.edMaxPeriod})
        EXPECT_TRUE(shown->ReadOnly()) << shown->objectName().toStdString();
    EXPECT_TRUE(editor.cbCalcExecPeriod->isChecked());
    EXPECT_FALSE(editor.cbCalcExecPeriod->isEnabled());
    EXPECT_FALSE(editor.edUserPeriod->isReadOnly());

    editor.show();
    // Three digits at most and no sign; what is typed is checked on OK.
    editor.edUserPeriod->clear();
    QTest::keyClicks(editor.edUserPeriod, QStringLiteral("-1234"));
    EXPECT_EQ(editor.edUserPeriod->text(), QStringLiteral("123"));
    editor.btOk->click();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(rows.State(), dsEdit);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("period")).AsInteger(), 123);
    ASSERT_EQ(messages.Texts(), QStringList{kAboveMaximum});
    EXPECT_EQ(messages.Messages().back().kind, TMessageKind::Warning);

    rows.FieldByName(QStringLiteral("period")).SetAsInteger(0);
    editor.btOk->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(messages.Texts(), QStringList({kAboveMaximum, kBelowOneDay}));
    // Saving on the way out by Cancel is refused the same way.
    rows.FieldByName(QStringLiteral("period")).SetAsInteger(31);
    messages.Answer(IDYES);
    editor.btCancel->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(messages.Texts().mid(2),
              QStringList({QStringLiteral("Данные были изменены. Сохранить?"), kAboveMaximum}));
    rows.FieldByName(QStringLiteral("period")).SetAsInteger(30);
    editor.btOk->click();
    EXPECT_FALSE(editor.isVisible());
    rows.Post();
    editor.UpdateBatch(&rows);
    EXPECT_EQ(Scalar(QStringLiteral("select period from order_codes where order_type_id = 'ZT''1'")).toInt(), 30);
}

// The two editors without checks of their own bind their fields, codes in
// capitals, marks as "Y" and "N", and save through the window's batch.
TEST_F(SimpleEditorsDb, TheCentreAndTheRepositoryClientEditorsSaveWhatIsTyped)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    {
        TKVBBatchQuery rows(db());
        rows.SetSQLText(QStringLiteral("select * from distribution_centers"));
        rows.Open();
        rows.Append();
        TfrmDirectoryItemDistributionCenter editor;
        editor.SetDataSet(&rows);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Центр распространения данных"));
        editor.show();
        QTest::keyClicks(editor.edCode, QStringLiteral("zqx"));
        EXPECT_EQ(editor.edCode->text(), QStringLiteral("ZQX"));
        editor.edCode->setFocus();
        rows.FieldByName(QStringLiteral("distribution_center")).SetAsString(editor.edCode->text());
        rows.FieldByName(QStringLiteral("person_code")).SetAsString(QStringLiteral("ZQX000000001"));
        rows.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Центр 'Тест'"));
        editor.btOk->click();
        EXPECT_FALSE(editor.isVisible());
        rows.Post();
        editor.UpdateBatch(&rows);
        EXPECT_EQ(Scalar(QStringLiteral("select trim(name) from distribution_centers where distribution_center = 'ZQX'")),
                  QVariant(QStringLiteral("Центр 'Тест'")));
    }
    {
        TKVBBatchQuery rows(db());
        rows.SetSQLText(QStringLiteral("select * from rpz_clients where in_use = 'Y' order by rpztr_code"));
        // The table has no key of its own: the window writes by its index field.
        rows.SetKeyFields(QStringLiteral("rpztr_code"));
        rows.Open();
        rows.Append();
        rows.FieldByName(QStringLiteral("in_use")).SetAsString(QStringLiteral("Y"));
        TfrmDirectoryItemRpzClients editor;
        editor.SetDataSet(&rows);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Клиенты репозитария"));
        editor.show();
        rows.FieldByName(QStringLiteral("rpztr_code")).SetAsString(QStringLiteral("ZQRPZ1"));
        QTest::keyClicks(editor.edLeiCode, QStringLiteral("lei0001"));
        EXPECT_EQ(editor.edLeiCode->text(), QStringLiteral("LEI0001"));
        rows.FieldByName(QStringLiteral("lei_code")).SetAsString(editor.edLeiCode->text());
        editor.cbIsCcp->click();
        editor.cbIsClearingOrg->click();
        editor.cbIsClearingOrg->click();
        editor.btOk->click();
        EXPECT_FALSE(editor.isVisible());
        rows.Post();
        editor.UpdateBatch(&rows);
        EXPECT_EQ(Scalar(QStringLiteral("select is_ccp || is_clearingorg || coalesce(not_reporting, '-') || lei_code "
                                        "from rpz_clients where rpztr_code = 'ZQRPZ1'")),
                  QVariant(QStringLiteral("YN-LEI0001")));
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
