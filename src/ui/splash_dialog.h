#pragma once

#include <QDialog>

class QLabel;

namespace scorvia {

/// The splash window `frmSplash`: a borderless black window filled by the splash picture with the
/// version label; a click anywhere closes it.
class SplashDialog : public QDialog {
    Q_OBJECT
public:
    /// twipsPerPixel sizes the window (8430 x 5610 twips); the version label reads versionText.
    SplashDialog(QWidget* owner, int twipsPerPixel, const QString& versionText);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_picture;
    QLabel* m_version;
    QLabel* m_cover;
};

} // namespace scorvia
