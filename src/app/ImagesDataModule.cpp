/*
 * Draws every toolbar, menu and object-list icon with QPainter at start-up rather than reading
 * image files, and keeps them in two hash tables keyed by the Img16 and Img20 indexes. Small shape
 * helpers (page, cylinder, grid, person, gear, key and others) draw in a 16 or 20 unit grid, and
 * Draw turns one such drawing into a QIcon rendered at one and two times that size. The
 * constructor fills both tables, builds the program icon in seven sizes, sets it as the
 * application's window icon and then publishes itself through a file-level pointer. The free
 * functions ImagesDM, ProgramIcon and Image16 read that pointer, so they give nullptr or empty
 * icons before construction and after destruction.
 */
#include "app/ImagesDataModule.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>

namespace vorn {

namespace {

// Read by the free functions below; assigned as the constructor's last step and cleared only by
// the instance that assigned it.
TImagesDataModule* g_instance = nullptr;

using Drawing = std::function<void(QPainter&)>;

// An icon drawn in a logical grid of the list's size, rendered at one and at two times that
// size so it stays sharp on high-density screens.
QIcon Draw(QSize size, const Drawing& drawing) {
    // Both renderings go into one icon, so a high-density screen can use the double-size pixmap.
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before anything
        // is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling the painter lets one drawing serve both sizes: a line to (16, 16) ends at pixel
        // 16 on the first pixmap and at pixel 32 on the second.
        painter.scale(scale, scale);
        drawing(painter);
        // The painter is ended first, so the pixmap handed to the icon holds the finished picture.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor kOutline(60, 60, 70);
const QColor kPaper(252, 252, 248);
const QColor kBlue(40, 100, 200);
const QColor kLightBlue(150, 190, 240);
const QColor kYellow(245, 200, 70);
const QColor kGreen(40, 160, 70);

QPen Outline(qreal width = 1.0) {
    // Round caps and joins keep the corners of these few-pixel shapes from ending in sharp spikes.
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner, with its text lines.
void Page(QPainter& p, QRectF r, int lines) {
    QPainterPath sheet;
    // The fold is 30% of the width. The path cuts the top-right corner off diagonally, and the two
    // lines after it draw the fold's inner edges.
    const qreal fold = r.width() * 0.3;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
    p.setPen(QPen(kBlue, 1.0));
    // qMax keeps zero lines from dividing by zero. For example, Page(1.5, 0.5, 10, 13, 4) gives
    // fold 3 and step (13 - 3 - 2) / 4 = 2, so the lines fall at y = 5, 7, 9 and 11.
    const qreal step = (r.height() - fold - 2) / qMax(1, lines);
    for (int i = 0; i < lines; ++i) {
        const qreal y = r.top() + fold + 1.5 + i * step;
        // Odd lines stop two units short. With a right edge of 11.5 the lines end at 9.5 and 7.5
        // in turn, so the text looks ragged.
        const qreal right = r.right() - 2 - (i % 2) * 2;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(right, y));
    }
}

// A database: a cylinder seen from the side.
void Cylinder(QPainter& p, QRectF r, const QColor& fill) {
    // The lid's ellipse is 28% of the height. The side walls run between the middles of the top
    // and bottom ellipses.
    const qreal lid = r.height() * 0.28;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + lid / 2);
    body.lineTo(r.left(), r.bottom() - lid / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    body.lineTo(r.right(), r.top() + lid / 2);
    // This arc closes the body along the near half of the top ellipse. The whole top is then
    // painted over in a lighter shade, so the lid reads as a surface.
    body.arcTo(QRectF(r.left(), r.top(), r.width(), lid), 0, -180);
    p.setPen(Outline());
    p.setBrush(fill);
    p.drawPath(body);
    p.setBrush(fill.lighter(130));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
}

// A grid of rows and columns: a table.
void Grid(QPainter& p, QRectF r, const QColor& header) {
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawRect(r);
    // The header takes a quarter of the height and two lines split the rest into three rows. For
    // Grid(1.5, 3.5, 17, 13) the header is 3.25 high and the row lines fall at y = 10 and y =
    // 13.25.
    const qreal headerHeight = r.height() / 4;
    p.setBrush(header);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), headerHeight));
    for (int i = 1; i < 3; ++i) {
        const qreal y = r.top() + headerHeight + i * (r.height() - headerHeight) / 3;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    const qreal x = r.left() + r.width() / 2;
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
}

// A person: head and shoulders.
void Person(QPainter& p, QPointF at, qreal size, const QColor& fill) {
    p.setPen(Outline());
    p.setBrush(fill);
    // The head is 42% of size. The body square starts just under it (0.95 lets the two overlap
    // slightly), and only the upper half of its ellipse is drawn, closed by a straight line, to
    // give the shoulders.
    const qreal head = size * 0.42;
    p.drawEllipse(QRectF(at.x() - head / 2, at.y(), head, head));
    QPainterPath shoulders;
    const QRectF body(at.x() - size / 2, at.y() + head * 0.95, size, size);
    shoulders.moveTo(body.left(), body.top() + size / 2);
    shoulders.arcTo(body, 180, -180);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

// A gear with eight teeth.
void Gear(QPainter& p, QPointF centre, qreal radius) {
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees (pi / 8) alternate between the outer radius (a tooth) and 0.72
    // of it (a gap). Each step adds two points 0.9 of a step apart, and the short joins between
    // steps form the slanted flanks.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal r = (i % 2 == 0) ? radius : radius * 0.72;
        for (int edge = 0; edge < 2; ++edge) {
            const qreal angle = (i + edge * 0.9) * 3.14159265 / teeth;
            const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
            if (i == 0 && edge == 0)
                gear.moveTo(point);
            else
                gear.lineTo(point);
        }
    }
    gear.closeSubpath();
    gear.addEllipse(centre, radius * 0.3, radius * 0.3);
    // With the odd-even rule the inner circle added above is left unfilled, so the gear has a hole
    // at its centre.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Outline());
    p.setBrush(QColor(150, 155, 165));
    p.drawPath(gear);
}

// A plug on its cable: the connection.
void Plug(QPainter& p) {
    // Plug, Refresh, Execute, Folder and Disk use fixed coordinates in the 16 by 16 grid, and the
    // constructor draws them only into Size16 icons.
    p.setPen(Outline());
    p.setBrush(QColor(110, 110, 120));
    p.drawRoundedRect(QRectF(4.5, 5.5, 7, 6), 1.5, 1.5);
    p.setPen(QPen(kOutline, 1.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6.5, 5.5), QPointF(6.5, 1.5));
    p.drawLine(QPointF(9.5, 5.5), QPointF(9.5, 1.5));
    p.setPen(QPen(kGreen, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 11.5), QPointF(8, 14.5));
}

// Two arrows chasing each other round a circle.
void Refresh(QPainter& p) {
    p.setPen(QPen(kGreen, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF circle(3, 3, 10, 10);
    // Angles are in sixteenths of a degree. The two 130-degree arcs leave gaps from 160 to 210
    // degrees and from 340 to 30 degrees, and the arrowheads sit in those gaps.
    p.drawArc(circle, 30 * 16, 130 * 16);
    p.drawArc(circle, 210 * 16, 130 * 16);
    p.setPen(Outline(0.5));
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(2.0, 5.0), QPointF(6.5, 5.5), QPointF(3.0, 9.5)}));
    p.drawPolygon(QPolygonF({QPointF(14.0, 11.0), QPointF(9.5, 10.5), QPointF(13.0, 6.5)}));
}

// A right-pointing triangle.
void Execute(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(4, 2.5), QPointF(13.5, 8), QPointF(4, 13.5)}));
}

void Folder(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(kYellow.darker(110));
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5),
                             QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
    p.setBrush(kYellow);
    p.drawPolygon(QPolygonF(
        {QPointF(1.5, 13.5), QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(14.5, 13.5)}));
}

void Disk(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(2, 2, 12, 12), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 2, 8, 5));
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(5, 9.5, 6, 4.5));
}

// A page with a gear in its corner: how scripts are written.
void ScriptOptions(QPainter& p) {
    Page(p, QRectF(1.5, 0.5, 10, 13), 4);
    // The gear overlaps the page's lower-right corner. Its centre 11.5 plus radius 4.2 reaches
    // 15.7, which is still inside the 16 unit grid.
    Gear(p, QPointF(11.5, 11.5), 4.2);
}

void Key(QPainter& p, QPointF at, qreal size) {
    p.setPen(Outline());
    p.setBrush(kYellow);
    // The ring is 45% of size. The shaft runs from the ring to the full size, and a bit hangs down
    // 20% of size at 80% along it, all drawn with a pen 14% of size wide.
    const qreal ring = size * 0.45;
    p.drawEllipse(QRectF(at.x(), at.y(), ring, ring));
    p.setPen(QPen(kOutline, size * 0.14, Qt::SolidLine, Qt::FlatCap));
    const qreal mid = at.y() + ring / 2;
    p.drawLine(QPointF(at.x() + ring, mid), QPointF(at.x() + size, mid));
    p.drawLine(QPointF(at.x() + size * 0.8, mid), QPointF(at.x() + size * 0.8, mid + size * 0.2));
}

// The program's own picture, in a 16 by 16 grid: a database with a table in front of it.
void ProgramPicture(QPainter& p) {
    Cylinder(p, QRectF(0.5, 1.5, 9, 12), kYellow);
    // The table is drawn after the cylinder, so it covers the cylinder's lower right.
    Grid(p, QRectF(6.5, 7.5, 9, 8), kLightBlue);
}

} // namespace

QImage DrawProgramIcon(int size) {
    // A QImage needs no application object, unlike the QPixmap used by Draw, so this can run
    // before the module exists.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 16 unit grid onto the requested size; at 256 pixels each unit becomes 16 pixels.
    painter.scale(size / 16.0, size / 16.0);
    ProgramPicture(painter);
    painter.end();
    return image;
}

// Only the indexes inserted here are held, so img16x16VORN and img20x20DataBrowser return an empty
// icon for any other index.
TImagesDataModule::TImagesDataModule() {
    m_images16.insert(Img16::Editor,
                      Draw(Size16, [](QPainter& p) { Page(p, QRectF(2.5, 0.5, 11, 15), 5); }));
    m_images16.insert(Img16::DataBrowser, Draw(Size16, ProgramPicture));
    m_images16.insert(Img16::Connection, Draw(Size16, Plug));
    m_images16.insert(Img16::Refresh, Draw(Size16, Refresh));
    m_images16.insert(Img16::Execute, Draw(Size16, Execute));
    m_images16.insert(Img16::OpenFile, Draw(Size16, Folder));
    m_images16.insert(Img16::SaveFile, Draw(Size16, Disk));
    m_images16.insert(Img16::ScriptOptions, Draw(Size16, ScriptOptions));
    m_images16.insert(Img16::Options,
                      Draw(Size16, [](QPainter& p) { Gear(p, QPointF(8, 8), 7.2); }));

    m_images20.insert(Img20::Database, Draw(Size20, [](QPainter& p) {
                          Cylinder(p, QRectF(3.5, 1.5, 13, 17), kYellow);
                      }));
    m_images20.insert(Img20::Table, Draw(Size20, [](QPainter& p) {
                          Grid(p, QRectF(1.5, 3.5, 17, 13), kLightBlue);
                      }));
    m_images20.insert(Img20::View, Draw(Size20, [](QPainter& p) {
                          Grid(p, QRectF(1.5, 3.5, 17, 13), QColor(170, 220, 170));
                          p.setPen(Outline());
                          p.setBrush(kPaper);
                          p.drawEllipse(QRectF(9.5, 10.5, 8, 5));
                          p.setBrush(kOutline);
                          p.drawEllipse(QRectF(12.3, 11.8, 2.4, 2.4));
                      }));
    m_images20.insert(Img20::StoredProc, Draw(Size20, [](QPainter& p) {
                          Page(p, QRectF(2.5, 1.5, 12, 17), 5);
                          Gear(p, QPointF(14.5, 14.5), 4.5);
                      }));
    m_images20.insert(Img20::User, Draw(Size20, [](QPainter& p) {
                          Person(p, QPointF(10, 2.5), 12, kLightBlue);
                      }));
    m_images20.insert(Img20::Role, Draw(Size20, [](QPainter& p) {
                          Person(p, QPointF(7, 2.5), 10, QColor(170, 220, 170));
                          Person(p, QPointF(13, 5.5), 10, kLightBlue);
                      }));
    m_images20.insert(Img20::Login, Draw(Size20, [](QPainter& p) {
                          Person(p, QPointF(8, 2.5), 11, kLightBlue);
                          Key(p, QPointF(9.5, 12.5), 9);
                      }));
    m_images20.insert(Img20::Datatype, Draw(Size20, [](QPainter& p) {
                          p.setPen(Outline());
                          p.setBrush(kPaper);
                          p.drawRoundedRect(QRectF(1.5, 4.5, 17, 11), 2, 2);
                          p.setPen(kBlue);
                          QFont font = p.font();
                          // Draw scales the painter, so this 8-pixel font comes out at 16 pixels
                          // in the double-size rendering and stays in proportion.
                          font.setPixelSize(8);
                          font.setBold(true);
                          p.setFont(font);
                          p.drawText(QRectF(1.5, 4.5, 17, 11), Qt::AlignCenter,
                                     QStringLiteral("abc"));
                      }));
    // Each size is drawn anew rather than scaled from another, so small sizes stay sharp.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        m_programIcon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
    // Every window without an icon of its own, dialogs at start-up included, shows the program's.
    QApplication::setWindowIcon(m_programIcon);
    // Assigned only after the lists and the icon are complete.
    g_instance = this;
}

TImagesDataModule::~TImagesDataModule() {
    // The check keeps the pointer when a later instance has replaced it, so destroying the earlier
    // one does not clear it.
    if (g_instance == this)
        g_instance = nullptr;
}

TImagesDataModule* ImagesDM() {
    return g_instance;
}

QIcon ProgramIcon() {
    return g_instance ? g_instance->programIcon() : QIcon();
}

QIcon Image16(int index) {
    return g_instance ? g_instance->img16x16VORN(index) : QIcon();
}

} // namespace vorn
