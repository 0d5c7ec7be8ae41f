#pragma once

#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// A block of a page that the user folds to its header line and opens again:
// a header button with the block's caption above the block's own controls.
// Folding or opening changes the panel's height; the page, whose height
// follows its blocks, hears of it by Resized.
class TCollapsePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TCollapsePanel(QWidget* parent = nullptr);
    ~TCollapsePanel() override;

    QString Caption() const;
    void SetCaption(const QString& caption);

    // Only the header is shown while collapsed.
    bool Collapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);

    // The controls of the block go here (its layout is Content()->layout()).
    QWidget* Content() const { return m_content; }
    QVBoxLayout* ContentLayout() const { return m_contentLayout; }
    QToolButton* Header() const { return m_header; }

    // The height the panel takes in its current state.
    int PanelHeight() const;

signals:
    // The panel was folded or opened.
    void Resized();

private:
    QToolButton* m_header = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    bool m_collapsed = false;
};
