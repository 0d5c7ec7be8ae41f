/*
 * Builds a splitter with a tree on the left and a scroll area on the right, and hands back
 * pointers to the pieces. The widgets belong to their Qt parents, so the returned struct owns
 * nothing.
 */
#include "editing/controls/NavigatedFrames.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TNavigatedFrames BuildNavigatedFrames(QWidget* panel, QLayout* layout, int treeWidth)
{
    TNavigatedFrames frames;
    frames.Splitter = new QSplitter(Qt::Horizontal, panel);
    frames.Splitter->setObjectName(QStringLiteral("Splitter"));
    frames.Splitter->setChildrenCollapsible(false);
    frames.NavigatorTreeView = new QTreeWidget(frames.Splitter);
    frames.NavigatorTreeView->setObjectName(QStringLiteral("NavigatorTreeView"));
    frames.NavigatorTreeView->setHeaderHidden(true);
    frames.NavigatorTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frames.FrameScrollBox = new QScrollArea(frames.Splitter);
    frames.FrameScrollBox->setObjectName(QStringLiteral("FrameScrollBox"));
    frames.FrameScrollBox->setFrameShape(QFrame::NoFrame);
    frames.FrameScrollBox->setWidgetResizable(true);
    // Made without a parent because setWidget below takes ownership; its layout has to be in place
    // before that call.
    frames.FramesHolder = new QWidget();
    frames.FramesHolder->setObjectName(QStringLiteral("FramesHolder"));
    frames.FramesLayout = new QVBoxLayout(frames.FramesHolder);
    frames.FramesLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps frames at the top, so new frames must be inserted before it, not appended.
    frames.FramesLayout->addStretch(1);
    frames.FrameScrollBox->setWidget(frames.FramesHolder);
    // Extra width goes to the right pane; the tree keeps its own.
    frames.Splitter->setStretchFactor(0, 0);
    frames.Splitter->setStretchFactor(1, 1);
    frames.Splitter->setSizes({treeWidth, 800});
    layout->addWidget(frames.Splitter);
    return frames;
}
