/*
 * Builds the modal about dialog from children placed at fixed pixel positions: a painted logo,
 * title, version and description labels, and a link-styled label. The dialog's event filter
 * catches a left click on that label and asks the interaction object to open the web address. The
 * Credits button shows the licence text through the same object. FitDesignToText is called last,
 * once every child exists.
 */
#include "windows/AboutBox.h"

#include "windows/DesignFit.h"
#include "editor/Interaction.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

QPixmap KeltoLogo()
{
    // The image is opaque RGB32 and matches the 208 x 78 geometry the constructor gives the logo
    // label.
    QImage logo(208, 78, QImage::Format_RGB32);
    logo.fill(QColor(255, 255, 255));
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing, true);
    // With the round cap, the point drawn later with this pen becomes a round dot.
    QPen pen(QColor(0, 0, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // The white brush fills the head, so it keeps the background colour inside its outline.
    p.setBrush(QColor(255, 255, 255));
    // A small stick figure waving.
    p.drawEllipse(QPointF(38, 16), 9, 9);
    p.drawLine(QPointF(38, 25), QPointF(38, 50));
    p.drawLine(QPointF(38, 50), QPointF(26, 70));
    p.drawLine(QPointF(38, 50), QPointF(50, 70));
    p.drawLine(QPointF(38, 32), QPointF(24, 44));
    p.drawLine(QPointF(38, 32), QPointF(54, 22));
    // The orange dot, 8 pixels across, sits at (38, 50), where the body and both legs meet.
    pen.setColor(QColor(255, 136, 0));
    pen.setWidth(8);
    p.setPen(pen);
    p.drawPoint(QPointF(38, 50));
    QFont font = p.font();
    font.setPointSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0));
    // The name fills the space right of the figure, from x 68 to the image's right edge, and is
    // centred vertically.
    p.drawText(QRect(68, 0, 140, 78), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kelto"));
    // Painting ends before the image is turned into a pixmap.
    p.end();
    return QPixmap::fromImage(logo);
}

TAboutBox::TAboutBox(TInteraction& interaction, QWidget* parent) : QDialog(parent), interaction(interaction)
{
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    // Every child below sits at an absolute position inside this 313 x 278 area; the panel and the
    // buttons keep 8-pixel margins to its edges.
    setFixedSize(313, 278);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(8, 8, 297, 225);

    auto* logo = new QLabel(panel);
    logo->setPixmap(KeltoLogo());
    logo->setGeometry(44, 16, 208, 78);

    auto* title = new QLabel(QStringLiteral("Kelto 3 Beta"), panel);
    title->setAlignment(Qt::AlignCenter);
    // The labels span 8..289 of the 297-wide panel, again with 8 pixels on each side.
    title->setGeometry(8, 108, 281, 20);

    versionLabel = new QLabel(QStringLiteral("Version 3.1 Beta"), panel);
    versionLabel->setAlignment(Qt::AlignCenter);
    versionLabel->setGeometry(8, 132, 281, 20);

    auto* description = new QLabel(QStringLiteral("An editor for stick-figure animations"), panel);
    description->setAlignment(Qt::AlignCenter);
    description->setGeometry(8, 160, 281, 20);

    websiteLabel = new QLabel(QStringLiteral("Made by the Kelto developers"), panel);
    websiteLabel->setAlignment(Qt::AlignCenter);
    websiteLabel->setGeometry(8, 192, 281, 20);
    websiteLabel->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    websiteLabel->setCursor(Qt::PointingHandCursor);
    websiteLabel->setToolTip(QString::fromLatin1(WebsiteAddress));
    // A QLabel has no click signal, so its mouse releases reach this dialog's eventFilter.
    websiteLabel->installEventFilter(this);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(119, 243, 75, 25);
    // As the default button, OK is pressed by Enter and accepts the dialog.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    creditsButton = new QPushButton(QStringLiteral("Credits"), this);
    creditsButton->setGeometry(8, 243, 75, 25);
    connect(creditsButton, &QPushButton::clicked, this, &TAboutBox::CreditsButtonClick);
    FitDesignToText(this);
}

const QString TAboutBox::CreditsText = QStringLiteral(
    "Kelto is free software under the GNU General Public License, version 3 or (at your option) "
    "any later version.\n\n"
    "It is built on:\n"
    "Qt 6 (LGPL-3.0-or-later)\n"
    "FFmpeg: libavcodec, libavformat, libavutil, libswscale (GPL-2.0-or-later as Debian builds "
    "them), with x264 (GPL-2.0-or-later) and libvpx (BSD-3-Clause)\n"
    "libwebp (BSD-3-Clause)\n"
    "libimagequant (GPL-3.0-or-later)\n"
    "zlib (zlib licence), libjpeg-turbo (IJG and BSD-3-Clause)");

void TAboutBox::CreditsButtonClick() { interaction.ShowMessage(CreditsText); }

void TAboutBox::WebsiteLabelClick() { interaction.OpenExternally(QString::fromLatin1(WebsiteAddress)); }

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the link label counts; returning true keeps the label from
    // handling it itself.
    if (watched == websiteLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        WebsiteLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
