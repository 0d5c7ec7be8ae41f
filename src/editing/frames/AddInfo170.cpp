/*
 * Splits the ADD_INFO text of a row into a code, a BIC and a check mark, and joins them again.
 * Open() fills the controls and UpdateEdit() writes them back; in between the controls are bound
 * to no dataset, so an edit reaches the row only through UpdateEdit(). Modified() joins two
 * sources: a flag of the frame for the code and the mark, and the line edit's own flag for the
 * BIC.
 */
#include "editing/frames/AddInfo170.h"

#include "core/data/DataSet.h"
#include "coreui/ControlUtils.h"
#include "editing/controls/CodeEdit.h"
#include "editing/frames/AddInfoText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kAddInfo_AddInfo170 = QStringLiteral("ADD_INFO");

} // namespace

TfrmAddInfo170::TfrmAddInfo170(QWidget* parent) : TFrame(parent)
{
    setObjectName(QStringLiteral("frmAddInfo170"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gbAddInfo = new QGroupBox(QStringLiteral("Дополнительная информация"), this);
    layout->addWidget(gbAddInfo);
    auto* grid = new QGridLayout(gbAddInfo);
    grid->setColumnStretch(2, 1);

    CEAnketaCode = new TCodeEdit(gbAddInfo);
    CEAnketaCode->setObjectName(QStringLiteral("CEAnketaCode"));
    CEAnketaCode->SetMaxLength(12);
    CEAnketaCode->SetFieldCode(QStringLiteral("person_code"));
    CEAnketaCode->SetFieldName(QStringLiteral("short_name"));
    CEAnketaCode->SetCaptionCode(QStringLiteral("Код"));
    CEAnketaCode->SetCaptionName(QStringLiteral("Наименование"));
    auto* codeLabel = new QLabel(QStringLiteral("Код анкеты"), gbAddInfo);
    codeLabel->setBuddy(CEAnketaCode);
    grid->addWidget(codeLabel, 0, 0);
    grid->addWidget(CEAnketaCode, 0, 1);

    edBIC = new QLineEdit(gbAddInfo);
    edBIC->setObjectName(QStringLiteral("edBIC"));
    edBIC->setMaxLength(11);
    auto* bicLabel = new QLabel(QStringLiteral("БИК/BIC"), gbAddInfo);
    bicLabel->setBuddy(edBIC);
    grid->addWidget(bicLabel, 1, 0);
    grid->addWidget(edBIC, 1, 1);

    cbGTDL = new QCheckBox(QStringLiteral("Признак гарантированной поставки ценных бумаг"), gbAddInfo);
    cbGTDL->setObjectName(QStringLiteral("cbGTDL"));
    // Hidden until the owner of the frame shows it. Hidden or not, it is filled by Open() and read
    // by UpdateEdit(), so a mark already in the row survives saving.
    cbGTDL->setVisible(false);
    grid->addWidget(cbGTDL, 2, 0, 1, 3);

    CEAnketaCode->OnCodeChange = [this](QObject*, TChangeCircumstances) { FModified = true; };
    // The clicked signal comes from the user's action and not from setChecked(), so filling the
    // box in Open() does not raise the flag.
    connect(cbGTDL, &QCheckBox::clicked, this, [this] { FModified = true; });
}

TfrmAddInfo170::~TfrmAddInfo170() = default;

void TfrmAddInfo170::Open(TDataSet& dataSet, bool readOnly)
{
    const TAddInfoCounterparty parts = DisassembleAddInfo(dataSet.FieldByName(kAddInfo_AddInfo170).AsString());
    CEAnketaCode->SetText(parts.code);
    edBIC->setText(parts.bic);
    cbGTDL->setChecked(parts.gtdl);
    SetControlListReadOnly({CEAnketaCode, edBIC}, readOnly);
    cbGTDL->setEnabled(!readOnly);
    // Both flags are cleared last, after the controls are filled, so that a change reported during
    // the filling does not count as the user's.
    edBIC->setModified(false);
    FModified = false;
}

void TfrmAddInfo170::UpdateEdit(TDataSet& dataSet)
{
    dataSet.FieldByName(kAddInfo_AddInfo170).SetAsString(
        AssembleAddInfo({CEAnketaCode->Text(), edBIC->text(), cbGTDL->isChecked()}));
}

bool TfrmAddInfo170::Modified() const
{
    return FModified || edBIC->isModified();
}
