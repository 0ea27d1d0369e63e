/*
 * Shows a DirectoryWindow model as a modal dialog and passes the user's actions back to it. The
 * constructor builds the tree from the model's node list and expands the node the model names. It
 * then connects tree clicks, OK, Cancel and any other close to the model's procedures. After each
 * node click, Refresh copies the model's caption, OK enablement and busy pointer back onto the
 * widgets. The dialog keeps a reference to the model, which must outlive it; RunModal builds one
 * on the stack and blocks in exec until it closes.
 */
#include "ui/directory_dialog.h"

#include "online/directory_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace scorvia {

DirectoryDialog::DirectoryDialog(DirectoryWindow& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_trvDir(new QTreeWidget(this)), m_cmdOK(new QPushButton("OK", this)),
      m_cmdCancel(new QPushButton("Cancel", this)) {
    setObjectName("frmInet");
    setModal(true);
    m_trvDir->setObjectName("trvDir");
    m_cmdOK->setObjectName("cmdOK");
    m_cmdCancel->setObjectName("cmdCancel");
    m_trvDir->setHeaderHidden(true);
    m_trvDir->setFrameShape(QFrame::StyledPanel);
    m_trvDir->header()->setStretchLastSection(true);

    // The tree in the order the nodes were added; a parent always comes before its children.
    std::map<std::string, QTreeWidgetItem*> items;
    // Each node looks up its parent key among the items already made. When the parent is not
    // found, for example on a root, the node becomes a top-level item. A repeated key overwrites
    // the map entry, so later children hang under the last item with that key.
    for (const DirectoryNode& node : m_model.trvDir.nodes) {
        auto above = items.find(node.parent);
        auto* item =
            above == items.end() ? new QTreeWidgetItem(m_trvDir) : new QTreeWidgetItem(above->second);
        item->setText(0, QString::fromStdString(node.text));
        // The node's key is stored on the item itself, so NodeClicked can hand it back to the
        // model without a second table.
        item->setData(0, Qt::UserRole, QString::fromStdString(node.key));
        items[node.key] = item;
    }
    // Only this one node is expanded; a key missing from the tree expands nothing.
    if (auto expanded = items.find(m_model.ExpandedKey); expanded != items.end()) {
        expanded->second->setExpanded(true);
    }
    connect(m_trvDir, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeClicked(item); });
    // Keyboard moves reach the model through currentItemChanged. A mouse click that also changes
    // the current item raises both signals, so trvDir_NodeClick is called for each.
    connect(m_trvDir, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { NodeClicked(item); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] {
        cmdOK_Click(m_model);
        // The model's procedure runs before accept, so the model holds the result by the time exec
        // returns.
        accept();
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] {
        cmdCancel_Click(m_model);
        reject();
    });
    // Closing the window any other way is Cancel.
    connect(this, &QDialog::rejected, this, [this] {
        // rejected also fires after the Cancel button's reject(); when the model's Closed flag is
        // already set, cmdCancel_Click is not called again.
        if (!m_model.Closed) {
            cmdCancel_Click(m_model);
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_trvDir, 1);
    layout->addLayout(buttons);
    resize(460, 520);
    Refresh();
}

void DirectoryDialog::NodeClicked(QTreeWidgetItem* item) {
    // currentItemChanged passes null when the tree loses its current item.
    if (item == nullptr) {
        return;
    }
    trvDir_NodeClick(m_model, item->data(0, Qt::UserRole).toString().toStdString());
    Refresh();
}

void DirectoryDialog::Refresh() {
    setWindowTitle(QString::fromStdString(m_model.Caption));
    m_cmdOK->setEnabled(m_model.cmdOKEnabled);
    if (m_model.BusyPointer) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

void DirectoryDialog::RunModal(DirectoryWindow& model, QWidget* parent) {
    DirectoryDialog dialog(model, parent);
    dialog.exec();
}

} // namespace scorvia
