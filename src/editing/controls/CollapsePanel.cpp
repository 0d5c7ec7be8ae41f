/*
 * Builds a header button above a content widget and folds the content away on a click. Clicks and
 * callers both go through SetCollapsed, which keeps the flag, the arrow and the content's
 * visibility in step.
 */
#include "editing/controls/CollapsePanel.h"

#include <QToolButton>
#include <QVBoxLayout>

TCollapsePanel::TCollapsePanel(QWidget* parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_content(new QWidget(this))
    , m_contentLayout(new QVBoxLayout(m_content))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_header->setObjectName(QStringLiteral("Header"));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setAutoRaise(true);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_header);
    m_content->setObjectName(QStringLiteral("Content"));
    m_contentLayout->setContentsMargins(16, 0, 0, 0);
    layout->addWidget(m_content);
    connect(m_header, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
}

TCollapsePanel::~TCollapsePanel() = default;

QString TCollapsePanel::Caption() const
{
    return m_header->text();
}

void TCollapsePanel::SetCaption(const QString& caption)
{
    m_header->setText(caption);
}

void TCollapsePanel::SetCollapsed(bool collapsed)
{
    // An unchanged state returns early, so Resized is emitted only for a real change.
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_header->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    m_content->setVisible(!collapsed);
    updateGeometry();
    // Emitted last, so that a slot asking for PanelHeight already gets the new height.
    emit Resized();
}

// Works from size hints rather than current geometry: a header of 22 and a content of 100 give 22
// + 2 + 100 = 124 when open and 22 when collapsed.
int TCollapsePanel::PanelHeight() const
{
    const int header = m_header->sizeHint().height();
    if (m_collapsed)
        return header;
    return header + layout()->spacing() + m_content->sizeHint().height();
}
