// An owner questionnaire made in the program as InstallProgram() assembles
// it: the owner lists give it the issuer's frame, the nominee holders and the
// uniqueness of the owner's requisites.
#include "ProgramWalkSupport.h"

#include "directories/items/OwnerAnket.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/FrameBaseTypeF.h"

namespace {

class OwnerAnketInstalled : public ProgramWalk
{
};

// One seeded row plays two parts: the holder looked up by code, and the other owner whose
// requisites the new questionnaire repeats.
TEST_F(OwnerAnketInstalled, TheQuestionnaireFindsHoldersAndOtherOwnersThroughTheOwnerLists)
{
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, short_name, person_type, inn, ogrn) "
                        "values (9101, 'HOLD1', 'Держатель', 'LEGL', '7701000001', '1027700000001')"));
    // ASSERT_NE inside the lambda leaves only the lambda, so it must return void; checks placed
    // after Walk would still run.
    Walk([&](TfrmMain&) {
        TfrmOwnerAnketJItem editor;
        editor.Prepare();
        ASSERT_NE(editor.FrameDornel, nullptr);
        // Looked up by object name and type, so renaming the control in the frame fails here.
        EXPECT_NE(editor.FrameDornel->findChild<TDBCodeEdit*>(QStringLiteral("ed_zq_tax_type")), nullptr);

        // Setting the code is not enough for the test: Find() must succeed, and the name must then
        // equal the row's short_name.
        editor.edHolderCode->SetCodeStr(QStringLiteral("HOLD1"));
        EXPECT_TRUE(editor.edHolderCode->Find());
        EXPECT_EQ(editor.edHolderName->text(), QStringLiteral("Держатель"));

        // Both values equal those of HOLD1, so SyntaxCheck() must return false, with the OGRN
        // match among the error lines.
        editor.edInn->setText(QStringLiteral("7701000001"));
        editor.edOgrn->setText(QStringLiteral("1027700000001"));
        OrderSyntaxChecker().BeginChecking();
        EXPECT_FALSE(editor.SyntaxCheck());
        EXPECT_TRUE(OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n')).contains(
            QStringLiteral("совпадает ОГРН с  клиентом \"Держатель\", [HOLD1], это допускается при заведении новой "
                           "анкеты клиента для каждого счета")))
            << OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n')).toStdString();
        OrderSyntaxChecker().BeginChecking();
    });
}

} // namespace
