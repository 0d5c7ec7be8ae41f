/*
 * Embeds an opened order page in a host widget as a disabled child and can put the page's
 * questionnaire editor in its place. After the swap the page stays a hidden child, since the
 * editor shows its data.
 */
#include "editing/window/DocumentPreview.h"

#include "core/settings/ParamStores.h"
#include "editing/window/BaseOrderView.h"

#include <QFrame>
#include <QLayout>
#include <QVBoxLayout>

TDocumentPreview::TDocumentPreview(QWidget* host, TfrmBaseOrderView* page, std::unique_ptr<TParamStore> params)
    : QWidget(host)
    , FParams(std::move(params))
    , FPage(page)
    , FShown(page)
{
    setObjectName(QStringLiteral("DocumentPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPage, 0, Qt::AlignTop);
    layout->addStretch();
    // Shown to be read, never edited.
    setEnabled(false);
    if (host && host->layout())
        host->layout()->addWidget(this);
    else if (host)
        setGeometry(0, 0, host->width(), host->height());
    show();
}

// The page goes with the preview as its child; the store it reads goes after it.
TDocumentPreview::~TDocumentPreview()
{
    // Left to the base class the page would be deleted too late: members such as FParams are
    // destroyed before QWidget deletes its children.
    delete FPage;
}

void TDocumentPreview::ShowAnketForm()
{
    QWidget* anket = FPage->GetAnketForm();
    if (!anket)
        return;
    if (QWidget* bottom = anket->findChild<QWidget*>(QStringLiteral("pnBottom")))
        bottom->hide();
    FPage->hide();
    // Changing the parent hides a widget, hence the show() further down.
    anket->setParent(this, Qt::Widget);
    if (auto* frame = qobject_cast<QFrame*>(anket))
        frame->setFrameShape(QFrame::NoFrame);
    layout()->removeWidget(FPage);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, anket, 0, Qt::AlignTop);
    anket->show();
    FShown = anket;
}
