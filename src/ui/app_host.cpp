#include "ui/app_host.h"

#include "app/window_startup.h"
#include "ui/image_list.h"
#include "ui/picture_box.h"
#include "ui/splash_dialog.h"
#include "ui/twips.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

namespace scorvia {

AppHost::AppHost(Form1& form) : m_form(form) {}

void AppHost::SetWindow(QWidget* window) {
    m_window = window;
    m_prompter.SetOwner(window);
}

Prompter& AppHost::prompter() {
    return m_prompterOverride != nullptr ? *m_prompterOverride : m_prompter;
}

// --- pictures -----------------------------------------------------------------------------------

void AppHost::FitPicture() {
    const int tpp = m_form.TwipsPerPixel;
    // Before the first layout the picture takes the design size of the window.
    std::int32_t wTw = m_form.Picture1.width > 0 ? m_form.Picture1.width : m_form.Width - 140;
    std::int32_t hTw = m_form.Picture1.height > 0 ? m_form.Picture1.height : m_form.Height - 600;
    QSize size(std::max(1, TwipsToPx(wTw, tpp)), std::max(1, TwipsToPx(hTw, tpp)));
    if (m_picture1.size() == size) {
        return;
    }
    // Like a picture box with a persistent image: what was painted stays, new parts take the
    // background colour.
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(ColourFromBgr(m_form.Picture1.backColour));
    if (!m_picture1.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, m_picture1);
    }
    m_picture1 = grown;
}

void AppHost::PictureChanged() {
    if (m_pictureChanged) {
        m_pictureChanged();
    }
}

void AppHost::DrawMusic(bool) {
    FitPicture();
}

void AppHost::ReplayDisplayList(bool, bool) {
    FitPicture();
}

void AppHost::RedrawMarkedNote(std::int32_t, std::uint32_t) {}

void AppHost::CopyPicture() {
    FitPicture();
    m_picture2 = m_picture1.copy();
    PictureChanged();
}

void AppHost::ClearPicture(std::uint32_t colour) {
    FitPicture();
    m_form.Picture1.backColour = colour;
    m_picture1.fill(ColourFromBgr(colour));
}

void AppHost::PaintTitle() {
    FitPicture();
    // The title fills the part of the picture above the panel, keeping its proportions, and is
    // combined with what is there (source OR destination) as on a black picture.
    const int tpp = m_form.TwipsPerPixel;
    int visibleHeight = m_form.fraPanel.top > 0 ? TwipsToPx(m_form.fraPanel.top, tpp) : m_picture1.height();
    visibleHeight = std::clamp(visibleHeight, 1, m_picture1.height());
    QImage title = ImageList::RenderSvg(ImageList::TitlePath(), QSize(m_picture1.width(), visibleHeight - 1));
    QPainter painter(&m_picture1);
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(0, 1, title);
    painter.end();
    CopyPicture();
}

void AppHost::DrawSliderTrack() {
    PictureChanged();
}

// --- MIDI ----------------------------------------------------------------------------------------

void AppHost::OpenDirectOutput() {}
void AppHost::CloseDirectOutput() {}
void AppHost::SendBuzzerVoice() {}
void AppHost::StartMIDINote(std::int32_t, std::int32_t) {}
void AppHost::StopMIDINote(std::int32_t, std::int32_t) {}
void AppHost::OpenMidiIn() {}
void AppHost::CloseMidiIn() {}
void AppHost::OpenMidiOut() {}
void AppHost::CloseMidiOut() {}
void AppHost::SetInputEvents(bool) {}

// --- dialogs -------------------------------------------------------------------------------------

void AppHost::ShowSplash() {
    if (m_quiet) {
        return;
    }
    SplashDialog splash(m_window, m_form.TwipsPerPixel,
                        QString::fromStdString(SplashVersionText(SCORVIA_VERSION_MAJOR, SCORVIA_VERSION_MINOR,
                                                                 SCORVIA_VERSION_PATCH)));
    splash.exec();
}

void AppHost::ShowMidiDialog() {}

void AppHost::ShowTimeAccuracy() {}

void AppHost::ShowDirectory() {
    // Until the online directory exists, the directory button opens a local score.
    if (m_openScoreDialog) {
        m_openScoreDialog();
    }
}

void AppHost::StartPlayback() {}

void AppHost::UpdateRangeDisplay() {}

void AppHost::CloseWindow() {
    if (m_window != nullptr) {
        m_window->close();
    }
}

void AppHost::DoEvents() {
    QCoreApplication::processEvents();
}

} // namespace scorvia
