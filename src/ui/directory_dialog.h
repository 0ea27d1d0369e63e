#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace scorvia {

struct DirectoryWindow;

/// The directory window `frmInet` ("Directory"): the tree `trvDir` of collections, grades and
/// scores with the buttons `cmdOK` and `cmdCancel`. It shows the window model (built by
/// frmInet_Load) and forwards clicks to the model's procedures; the choice stays in the model.
class DirectoryDialog : public QDialog {
public:
    DirectoryDialog(DirectoryWindow& model, QWidget* parent = nullptr);

    /// Shows the window modally on the model and returns when it has closed.
    static void RunModal(DirectoryWindow& model, QWidget* parent);

private:
    void NodeClicked(QTreeWidgetItem* item);
    void Refresh();

    DirectoryWindow& m_model;
    QTreeWidget* m_trvDir;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
};

} // namespace scorvia
