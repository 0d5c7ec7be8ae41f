// The rule object that keeps an identifier and its three qualifiers consistent.
#include "directories/items/IdTFormRuler.h"

#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

const std::array<QString, 4> kFields_IdTFormRulerTest{QStringLiteral("code"), QStringLiteral("code_type"),
                                     QStringLiteral("organization"), QStringLiteral("scheme_name")};

// A form with the four bound edits and the ruler over them.
struct RulerForm
{
    RulerForm(bool readOnly = false)
    {
        auto* layout = new QVBoxLayout(&form);
        for (int i = 0; i < 4; ++i) {
            edits[i] = new TkvbDBEdit(&form);
            edits[i]->SetDataSource(nullptr, kFields_IdTFormRulerTest[i]);
            layout->addWidget(edits[i]);
        }
        // The checks find only the edits of a form that is shown.
        form.show();
        ruler = std::make_unique<TIdTFormRuler>(edits[0], edits[1], edits[2], edits[3], checks, &form, readOnly);
    }

    // "R" required, "D" disabled (must stay empty), "-" neither, for each edit.
    QString States() const
    {
        QString states;
        for (const QString& field : kFields_IdTFormRulerTest) {
            const bool required = checks.CheckIsDefine(field, ctRequired);
            const bool disabled = checks.CheckIsDefine(field, ctDisabled);
            states += required && disabled ? QLatin1Char('?') : required ? QLatin1Char('R') : disabled ? QLatin1Char('D') : QLatin1Char('-');
        }
        return states;
    }
    QString Marks() const
    {
        QString marks;
        for (TkvbDBEdit* edit : edits)
            marks += edit->ReadOnly()                                                ? QLatin1Char('D')
                     : edit->palette().color(QPalette::Base) == RequiredFieldColour() ? QLatin1Char('R')
                                                                                      : QLatin1Char('-');
        return marks;
    }

    QWidget form;
    std::array<TkvbDBEdit*, 4> edits{};
    TCheckCollection checks;
    std::unique_ptr<TIdTFormRuler> ruler;
};

// What is typed into the three qualifiers gives the checks and the marks.
TEST(IdTFormRuler, OneFilledQualifierDisablesTheOtherTwoAndNoneRequiresAll)
{
    struct Case
    {
        const char* type;
        const char* organization;
        const char* scheme;
        const char* states;
    } cases[] = {
        {"", "", "", "RRRR"},
        {"TXID", "", "", "RRDD"},
        {"", "Налоговая служба", "", "RDRD"},
        {"", "", "SCH1", "RDDR"},
        // Two filled at once (as stored rows may be): both stay required, the third is disabled.
        {"TXID", "", "SCH1", "RRDR"},
        {"   ", "", "", "RRRR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.states);
        RulerForm f;
        f.edits[1]->setText(QString::fromUtf8(c.type));
        f.edits[2]->setText(QString::fromUtf8(c.organization));
        f.edits[3]->setText(QString::fromUtf8(c.scheme));
        EXPECT_EQ(f.States(), QLatin1String(c.states));
        EXPECT_EQ(f.Marks(), QLatin1String(c.states));
    }
}

TEST(IdTFormRuler, ClearingTheFilledQualifierRequiresAllThreeAgain)
{
    RulerForm f;
    f.edits[1]->setText(QStringLiteral("TXID"));
    ASSERT_EQ(f.Marks(), QStringLiteral("RRDD"));

    f.edits[1]->clear();

    EXPECT_EQ(f.States(), QStringLiteral("RRRR"));
    EXPECT_EQ(f.Marks(), QStringLiteral("RRRR"));
    // Each field has exactly its one check: the old ones went.
    EXPECT_EQ(f.checks.Count(), 4);
}

// The check run reports what the user left out, under the captions given.
TEST(IdTFormRuler, TheRunReportsUnderTheCaptionsGivenToTheRuler)
{
    RulerForm f;
    f.ruler->ChangeIdCaption(0, QStringLiteral("Номер лицевого счета"));
    f.edits[2]->setText(QStringLiteral("Налоговая служба"));
    OrderSyntaxChecker().BeginChecking();

    EXPECT_EQ(f.checks.CheckAll(&f.form), etError);

    const QStringList lines = OrderSyntaxChecker().ErrorLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Номер лицевого счета"))) << lines[0].toStdString();
    // The caption outlives the checks' renewal by a change.
    f.edits[2]->clear();
    OrderSyntaxChecker().BeginChecking();
    f.checks.CheckAll(&f.form);
    const QStringList again = OrderSyntaxChecker().ErrorLines();
    EXPECT_EQ(again.size(), 4);
    EXPECT_TRUE(again.join(QLatin1Char('\n')).contains(QStringLiteral("Номер лицевого счета")));
    OrderSyntaxChecker().BeginChecking();
}

// The type and the scheme are usually code edits over their dictionaries:
// their typing is followed as well.
TEST(IdTFormRuler, CodeEditsOfTheTypeAndTheSchemeAreFollowedAsTheyAreTyped)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* id = new TkvbDBEdit(&form);
    auto* type = new TDBCodeEdit(&form);
    auto* organization = new TkvbDBEdit(&form);
    auto* scheme = new TDBCodeEdit(&form);
    id->SetDataSource(nullptr, kFields_IdTFormRulerTest[0]);
    type->SetDataSource(nullptr, kFields_IdTFormRulerTest[1]);
    organization->SetDataSource(nullptr, kFields_IdTFormRulerTest[2]);
    scheme->SetDataSource(nullptr, kFields_IdTFormRulerTest[3]);
    for (QWidget* edit : std::initializer_list<QWidget*>{id, type, organization, scheme})
        layout->addWidget(edit);
    form.show();
    TCheckCollection checks;
    TIdTFormRuler ruler(id, type, organization, scheme, checks, &form, false);

    scheme->Edit()->setText(QStringLiteral("SCH1"));

    EXPECT_TRUE(checks.CheckIsDefine(kFields_IdTFormRulerTest[3], ctRequired));
    EXPECT_TRUE(checks.CheckIsDefine(kFields_IdTFormRulerTest[1], ctDisabled));
    EXPECT_TRUE(checks.CheckIsDefine(kFields_IdTFormRulerTest[2], ctDisabled));
    EXPECT_TRUE(type->ReadOnly());
    EXPECT_TRUE(organization->ReadOnly());

    scheme->Edit()->clear();
    EXPECT_TRUE(checks.CheckIsDefine(kFields_IdTFormRulerTest[1], ctRequired));
    EXPECT_FALSE(type->ReadOnly());
}

TEST(IdTFormRuler, AReadOnlyFormKeepsEveryEditReadOnly)
{
    RulerForm f(true);
    f.edits[1]->setText(QStringLiteral("TXID"));
    f.ruler->UpdateChecks();
    for (TkvbDBEdit* edit : f.edits)
        EXPECT_TRUE(edit->ReadOnly());
}

// Freed before its edits, the ruler no longer follows them.
TEST(IdTFormRuler, AFreedRulerLeavesTheChecksAsTheyWere)
{
    RulerForm f;
    f.ruler.reset();
    f.edits[1]->setText(QStringLiteral("TXID"));
    EXPECT_EQ(f.States(), QStringLiteral("RRRR"));
}

} // namespace
