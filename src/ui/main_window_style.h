#pragma once

namespace scorvia {

/// The look of the main window: a black window with a dark control panel, light captions and
/// white figures; the dialogs it owns keep dark text on a light ground (contrast well above 4.5:1).
/// Kept apart from the widget code so the colours are in one place.
inline const char* const kMainWindowStyle = R"(
QMainWindow, QWidget#FormArea { background: #000000; }
QMenuBar { background: #0C0E11; color: #C9CED6; border-bottom: 1px solid #1E2227; }
QMenuBar::item:selected { background: #262B32; }
QMenu { background: #16191D; color: #DFE3E8; border: 1px solid #30353C; }
QMenu::item:selected { background: #3A2F50; }
QMenu::separator { height: 1px; background: #30353C; margin: 3px 6px; }
QToolBar#ToolbarMus { background: #000000; border: none; border-right: 1px solid #1E2227; padding: 2px 2px; spacing: 0px; }
QToolBar#ToolbarMus QToolButton { border: 1px solid transparent; border-radius: 5px; padding: 1px; margin: 0px; }
QToolBar#ToolbarMus QToolButton:hover { background: #1C2026; border-color: #3A3F46; }
QToolBar#ToolbarMus QToolButton:pressed { background: #2A2F36; }
QToolBar#ToolbarMus::separator { background: #2A2E34; height: 1px; margin: 3px 7px; }
QFrame#fraPanel { background: #121418; border-top: 1px solid #2B3037; }
QFrame#fraScores, QFrame#fraTitle, QFrame#fraOptions { background: #1A1D22; border: 1px solid #2C3138; border-radius: 7px; }
QFrame#fraTotals { background: #22262C; border: 1px solid #3A4049; border-radius: 5px; }
QFrame#fraVSlide { background: #0A0B0D; }
QFrame#fraPianoBase { background: #0E1013; border-top: 1px solid #2B3037; }
QLabel { color: #9AA3AF; background: transparent; font-family: Arial; font-size: 9pt; }
QLabel[role="value"] { color: #F2F4F7; font-weight: bold; }
QLabel[role="value"]:disabled { color: #5B6068; }
QLabel[role="name"] { color: #F2F4F7; font-family: "Times New Roman"; font-size: 12pt; font-weight: bold; }
QLabel[role="name"][empty="true"] { color: #6B7280; font-family: Arial; font-size: 9pt; font-weight: normal; font-style: italic; }
QLabel[role="link"] { color: #C9CED6; }
QLabel[role="link"]:disabled { color: #5B6068; }
QLabel#lblQuit { color: #F2D7D9; background: #3A1E22; border: 1px solid #6A2D33; border-radius: 4px; font-weight: bold; }
QLabel#lblQuit:hover { background: #5A242B; }
QLineEdit#txtTempo { background: #0C0E11; color: #5FE3E8; border: 1px solid #3A4049; border-radius: 3px;
                     font-family: Arial; font-size: 10pt; font-weight: bold; padding: 0 2px; }
QScrollBar#VScroll1:vertical { background: #0C0E11; border: 1px solid #2C3138; border-radius: 3px; width: 14px; margin: 14px 0; }
QScrollBar#VScroll1::handle:vertical { background: #5B4A86; border-radius: 3px; min-height: 14px; margin: 1px; }
QScrollBar#VScroll1::handle:vertical:hover { background: #7A62B0; }
QScrollBar#VScroll1::add-line:vertical, QScrollBar#VScroll1::sub-line:vertical {
    background: #22262C; border: 1px solid #2C3138; height: 13px; subcontrol-origin: margin; }
QScrollBar#VScroll1::sub-line:vertical { subcontrol-position: top; border-top-left-radius: 3px; border-top-right-radius: 3px; }
QScrollBar#VScroll1::add-line:vertical { subcontrol-position: bottom; border-bottom-left-radius: 3px; border-bottom-right-radius: 3px; }
QScrollBar#VScroll1::up-arrow:vertical, QScrollBar#VScroll1::down-arrow:vertical { width: 5px; height: 5px; background: #9AA3AF; border-radius: 2px; }
QScrollBar#VScroll1::add-page:vertical, QScrollBar#VScroll1::sub-page:vertical { background: none; }
QProgressBar#ProgressBar1 { background: #101215; border: none; }
QProgressBar#ProgressBar1::chunk { background: #6B4FA0; }
QMessageBox, QDialog#frmMidi, QDialog#frmInet { background: #F4F5F7; }
QMessageBox QLabel, QDialog#frmMidi QLabel, QDialog#frmInet QLabel { color: #1A1C20; font-size: 10pt; }
QDialog#frmMidi QLabel#lblOK { color: #FFFFFF; background: #4A3A78; border-radius: 4px; padding: 4px; font-weight: bold; }
QToolTip { background: #1C2026; color: #E8EBEF; border: 1px solid #3A3F46; padding: 2px 4px; }
)";

} // namespace scorvia
