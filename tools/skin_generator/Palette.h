#pragma once
// The skin's colours.

#include <QColor>

namespace skin {

inline const QColor kPanel{0x14, 0x18, 0x22};        // the window's ground
inline const QColor kModule{0x1D, 0x23, 0x31};       // raised sections holding the controls
inline const QColor kModuleEdge{0x2C, 0x34, 0x47};   // their outline
inline const QColor kModuleLight{0x36, 0x3F, 0x55};  // their top highlight
inline const QColor kScreen{0x10, 0x16, 0x26};       // display ground, as the waveform strip's
inline const QColor kScreenEdge{0x27, 0x3A, 0x4E};
inline const QColor kShadow{0x08, 0x0A, 0x10};
inline const QColor kCaption{0x00, 0x8B, 0x9D};     // captions, as the value labels
inline const QColor kCaptionDim{0x4E, 0x6A, 0x78};  // scale marks and minor captions
inline const QColor kTrack{0x07, 0x09, 0x0E};       // knob slots

inline const QColor kFaceTop{0x41, 0x49, 0x5C};  // button faces
inline const QColor kFaceBottom{0x25, 0x2A, 0x37};
inline const QColor kFaceEdge{0x0A, 0x0C, 0x12};
inline const QColor kGlyph{0xD3, 0xDB, 0xE6};  // symbols on an unlit face
inline const QColor kGlyphPressed{0x8E, 0x9A, 0xAB};
inline const QColor kAccent{0x00, 0xC2, 0xD6};  // lit ring and pressed text
inline const QColor kGlyphLit{0x6B, 0xF5, 0xFF};
inline const QColor kLitFaceTop{0x1C, 0x55, 0x61};
inline const QColor kLitFaceBottom{0x0E, 0x2D, 0x36};

inline const QColor kLightOff{0x2A, 0x30, 0x3C};
inline const QColor kLightGreen{0x2F, 0xE0, 0x6E};
inline const QColor kLightYellow{0xFF, 0xCF, 0x33};

inline const QColor kKnobRed{0xE8, 0x45, 0x3C};
inline const QColor kKnobWhite{0xEE, 0xF2, 0xF6};
inline const QColor kKnobBlue{0x3D, 0x95, 0xFF};
inline const QColor kKnobGreen{0x3C, 0xD8, 0x74};

}  // namespace skin
