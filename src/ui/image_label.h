#pragma once

#include <QWidget>

#include <string>

namespace scorvia {

/// An image control of the panel (`imgMetronome`, `imgOpenTotals`, ...): paints one picture of the
/// image list scaled into its rectangle and reports clicks. It keeps no state of its own beyond
/// the picture it was last told to show.
class ImageLabel : public QWidget {
    Q_OBJECT
public:
    explicit ImageLabel(const QString& objectName, QWidget* parent);

    /// Shows the picture with this image-list key or number ("12", "OPENTOTALS"); empty shows none.
    void SetPicture(const std::string& key);
    const std::string& Picture() const { return m_key; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string m_key;
};

} // namespace scorvia
