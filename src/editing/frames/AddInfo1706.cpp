/*
 * Shows the add_info column in a single data-bound edit, with a label and a button that opens a
 * fixed help page. The edit carries the text to the dataset by itself, so the frame keeps no copy
 * of it and has no saving step of its own.
 */
#include "editing/frames/AddInfo1706.h"

#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/HelpFiles.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddInfo1706::TfrmAddInfo1706(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmAddInfo1706"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gbAddInfo = new QGroupBox(QStringLiteral("Дополнительная информация"), this);
    layout->addWidget(gbAddInfo);
    auto* row = new QHBoxLayout(gbAddInfo);

    edDopInfo = new TkvbDBEdit(gbAddInfo);
    edDopInfo->setObjectName(QStringLiteral("edDopInfo"));
    // Only the column name is fixed here; the source is null, so the edit has no data at
    // construction.
    edDopInfo->SetDataSource(nullptr, QStringLiteral("add_info"));
    auto* label = new QLabel(QStringLiteral("Дополнительная\nинформация"), gbAddInfo);
    label->setBuddy(edDopInfo);
    edDopInfo->DefLabel = label;
    btHelp = new QPushButton(QStringLiteral("Подсказка"), gbAddInfo);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    row->addWidget(label);
    row->addWidget(edDopInfo, 1);
    row->addWidget(btHelp);

    connect(btHelp, &QPushButton::clicked, this, &TfrmAddInfo1706::btHelpClick);
}

TfrmAddInfo1706::~TfrmAddInfo1706() = default;

// Nothing is left to write, since the frame holds no text outside the bound edit.
void TfrmAddInfo1706::FixChanges()
{
}

void TfrmAddInfo1706::btHelpClick()
{
    OpenHelpPage(QStringLiteral("ORD163_NZP"));
}
