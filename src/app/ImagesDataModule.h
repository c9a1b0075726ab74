#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSize>

namespace vorn {

// Indexes into the 16 by 16 image list of toolbars and menus. The numbers are the list's own
// and other windows refer to them, so they never change meaning.
namespace Img16 {
inline constexpr int Editor = 0;
inline constexpr int DataBrowser = 1;
inline constexpr int Connection = 2;
inline constexpr int Refresh = 3;
inline constexpr int Execute = 4;
inline constexpr int OpenFile = 5;
inline constexpr int SaveFile = 6;
inline constexpr int ScriptOptions = 7;
inline constexpr int Options = 135;
} // namespace Img16

// Indexes into the 20 by 20 image list of the data browser's object lists.
namespace Img20 {
inline constexpr int Database = 0;
inline constexpr int Table = 1;
inline constexpr int View = 2;
inline constexpr int StoredProc = 3;
inline constexpr int User = 4;
inline constexpr int Role = 5;
inline constexpr int Login = 6;
inline constexpr int Datatype = 7;
} // namespace Img20

// The program's image lists, drawn once at start-up and kept until shut-down: img16x16VORN for
// toolbars and menus, img20x20DataBrowser for the data browser's object lists. One instance
// exists while the program runs (ImagesDM()).
class TImagesDataModule : public QObject {
    Q_OBJECT
public:
    TImagesDataModule();
    ~TImagesDataModule() override;

    // The image at an index of the list; an empty icon for an index the list does not hold.
    QIcon img16x16VORN(int index) const { return m_images16.value(index); }
    QIcon img20x20DataBrowser(int index) const { return m_images20.value(index); }
    // The program's icon in the sizes desktops ask for (16 to 256 pixels).
    QIcon programIcon() const { return m_programIcon; }

    static constexpr QSize Size16{16, 16};
    static constexpr QSize Size20{20, 20};

private:
    QHash<int, QIcon> m_images16;
    QHash<int, QIcon> m_images20;
    QIcon m_programIcon;
};

// The one instance; nullptr before start-up and after shut-down.
TImagesDataModule* ImagesDM();
// The program's icon drawn at size by size pixels (no application object needed).
QImage DrawProgramIcon(int size);
// The program's icon, or an empty icon while no image list exists.
QIcon ProgramIcon();
// An image of the 16 by 16 list, or an empty icon while no image list exists.
QIcon Image16(int index);

} // namespace vorn
