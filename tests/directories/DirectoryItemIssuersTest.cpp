// The issuer editor.
#include "directories/editors/DirectoryItemIssuers.h"

#include "DirectoryItemRegistratorTestSupport.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the issuer editor over a batch dataset and checks its required fields, their colour, its
// length limits and the securities directory it opens. A test appends a row through the batch
// query, binds the editor with SetDataSet and then looks at the controls, the error list or the
// stored table. The checker is shared between the editor and the test, so BeginChecking comes
// before SyntaxCheck and Errors reads the list afterwards. The non-empty issuer codes hold an
// apostrophe, which puts quoting to the test along the way.
class IssuerEditorTest : public EditingDatabaseTest
{
protected:
    // The issuers as the directory window reads them, none of them shown.
    std::unique_ptr<TKVBBatchQuery> Issuers()
    {
        auto query = std::make_unique<TKVBBatchQuery>(db());
        // Posted rows wait in the batch until UpdateBatch sends them, so a cancelled row leaves
        // the table as it was.
        query->SetLockType(ltBatchOptimistic);
        query->SetSQLText(QStringLiteral("select * from issuers where person_code like 'ZI%' order by person_code"));
        query->Open();
        return query;
    }

    // The edit has the required colour.
    static bool Marked(const QWidget* edit) { return edit->palette().color(QPalette::Base) == RequiredFieldColour(); }

    // Keeps the checker's own order, so a comparison tests the number and order of the errors as
    // well as their texts.
    static QStringList Errors()
    {
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            texts << info.Description;
        return texts;
    }
};

// Without a code the code alone is named; the regulator's code is asked for
// once there is a code.
TEST_F(IssuerEditorTest, AnIssuerWithoutACodeIsToldOnlyOfTheCode)
{
    const QString code = QStringLiteral("Обязательное поле \"Код эмитента\" должно быть заполнено");
    const QString fcsm = QStringLiteral("Обязательное поле \"Код ФСФР\" должно быть заполнено");
    const struct
    {
        const char* code;
        const char* fcsm;
        bool passes;
        QStringList errors;
    } cases[] = {
        {"", "", false, {code}},
        {"", "1-01-00001-A", false, {code}},
        {"ZI'1", "", false, {fcsm}},
        {"ZI'1", "1-01-00001-A", true, {}},
    };
    const auto issuers = Issuers();
    for (const auto& c : cases) {
        // The row is filled before the editor is bound, so the editor starts from the case's
        // values.
        issuers->Append();
        issuers->FieldByName(QStringLiteral("person_code")).SetAsString(QString::fromUtf8(c.code));
        issuers->FieldByName(QStringLiteral("fcsm_code")).SetAsString(QString::fromUtf8(c.fcsm));
        TfrmDirectoryItemIssuers editor;
        editor.SetDataSet(issuers.get());
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Эмитент"));
        // Starts a new check for the case; the exact comparison below relies on no error of the
        // previous case being listed.
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(editor.SyntaxCheck(), c.passes) << c.code << " " << c.fcsm;
        EXPECT_EQ(Errors(), c.errors) << c.code << " " << c.fcsm;
        // The mark of the regulator's code follows the code as it stands.
        EXPECT_EQ(Marked(editor.edFCSMCode), c.code[0] != 0) << c.code;
        // Drops the appended row, so the next case appends its own.
        issuers->Cancel();
    }
}

// Typing a code makes the regulator's code required at once; the row saved
// through the directory's dataset is the issuer's.
TEST_F(IssuerEditorTest, TheRegulatorsCodeBecomesRequiredAsTheCodeIsTypedAndTheRowIsWritten)
{
    const auto issuers = Issuers();
    issuers->Append();
    TfrmDirectoryItemIssuers editor;
    editor.SetDataSet(issuers.get());
    EXPECT_FALSE(Marked(editor.edFCSMCode));
    EXPECT_TRUE(Marked(editor.edPersonCode));
    // The text change alone has to move the mark: neither SyntaxCheck nor a save runs in between.
    editor.edPersonCode->setText(QStringLiteral("zi'2"));
    EXPECT_TRUE(Marked(editor.edFCSMCode));
    EXPECT_EQ(editor.edPersonCode->maxLength(), 12);
    EXPECT_EQ(editor.edFCSMCode->maxLength(), 30);
    EXPECT_EQ(editor.edOgrn->maxLength(), 35);

    // These values replace the lower-case text typed above; the stored row is looked for under the
    // upper-case ZI'2.
    issuers->FieldByName(QStringLiteral("person_code")).SetAsString(QStringLiteral("ZI'2"));
    issuers->FieldByName(QStringLiteral("fcsm_code")).SetAsString(QStringLiteral("1-02-00002-A"));
    issuers->FieldByName(QStringLiteral("short_name")).SetAsString(QStringLiteral("Эмитент"));
    OrderSyntaxChecker().BeginChecking();
    ASSERT_TRUE(editor.SyntaxCheck());
    issuers->Post();
    // Post completes the row in the dataset and UpdateBatch then sends it, so the query below
    // depends on both steps in this order.
    editor.UpdateBatch(issuers.get());
    EXPECT_EQ(Scalar(QStringLiteral("select fcsm_code from issuers where person_code = 'ZI''2'")).toString(),
              QStringLiteral("1-02-00002-A"));
}

TEST_F(IssuerEditorTest, TheSecuritiesOfTheIssuerOpenFilteredByItsCode)
{
    const auto issuers = Issuers();
    issuers->Append();
    issuers->FieldByName(QStringLiteral("person_code")).SetAsString(QStringLiteral("ZI'3"));
    TfrmDirectoryItemIssuers editor;
    editor.SetDataSet(issuers.get());
    // Has to exist before the click, because its constructor installs the hook that records the
    // request.
    TOpenedDirectories directories;
    editor.btIssues->click();
    ASSERT_EQ(directories.Opened().size(), 1u);
    const TShowDirectoryRequest& opened = directories.Opened().front();
    EXPECT_EQ(opened.type, dtSecurityRegistrator);
    EXPECT_EQ(opened.parentField, QStringLiteral("ISSUER_CODE"));
    // The code travels with its single apostrophe; doubling belongs to SQL literals, as in the
    // query of the previous test.
    EXPECT_EQ(opened.parentValue, QStringLiteral("ZI'3"));
    EXPECT_EQ(opened.valueType, vtString);
}

} // namespace
