// SPDX-License-Identifier: MIT
// Named colours shared by effects and UI (red, green, blue, alpha in 0..1, as 32-bit floats:
// each literal is the shortest decimal that reads back as the intended float). Yellow is the
// engine's standard yellow; Red and RedLucky its standard red.
#pragma once
#include "platform/math.h"

namespace Korvane::Core::Runtime::Utils {

// Holds shared colours as compile-time constants, with no state and no instances. Many channels
// are whole bytes divided by 255, so an 8-bit colour value converts to the same form by that
// division. Several names share one value but are separate constants, so changing one leaves its
// twins as they were.
class ColorUtils {
 public:
  // Deleted because the class serves only as a scope for the constants.
  ColorUtils() = delete;

  // Static constexpr members are implicitly inline, so the header can be included in many source
  // files without a separate definition. Here 0.92156863 is 235/255 and 0.015686275 is 4/255.
  static constexpr Engine::ColorRGBA Yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
  // Orange, TextOrange and ColorOrange are three different values: their green channels are 192,
  // 174 and 169 out of 255.
  static constexpr Engine::ColorRGBA Orange{1.0f, 0.752941f, 0.0f, 1.0f};
  static constexpr Engine::ColorRGBA Red{1.0f, 0.0f, 0.0f, 1.0f};
  // White with alpha 0. It differs from Shown in alpha alone, so blending between the two changes
  // opacity without shifting the tint.
  static constexpr Engine::ColorRGBA Faded{1.0f, 1.0f, 1.0f, 0.0f};
  static constexpr Engine::ColorRGBA Shown{1.0f, 1.0f, 1.0f, 1.0f};
  // The same white as Shown at half opacity.
  static constexpr Engine::ColorRGBA Shown2{1.0f, 1.0f, 1.0f, 0.5f};
  // Black at 80 percent opacity, so with ordinary alpha blending a fifth of what lies behind still
  // shows through.
  static constexpr Engine::ColorRGBA UIBg{0.0f, 0.0f, 0.0f, 0.8f};
  // A mid grey at full alpha: the colour itself is darker, not more transparent. ClickedButton
  // works the same way with a lighter grey.
  static constexpr Engine::ColorRGBA DisableButton{0.5f, 0.5f, 0.5f, 1.0f};
  static constexpr Engine::ColorRGBA ClickedButton{0.7f, 0.7f, 0.7f, 1.0f};
  static constexpr Engine::ColorRGBA TextOrange{1.0f, 0.682353f, 0.0f, 1.0f};
  static constexpr Engine::ColorRGBA TextLightBlue{0.4f, 0.6784314f, 1.0f, 1.0f};
  static constexpr Engine::ColorRGBA TextGreen{0.427451f, 0.6980392f, 0.1568628f, 1.0f};
  static constexpr Engine::ColorRGBA TextBlue{0.25490198f, 0.78039217f, 1.0f, 1.0f};
  static constexpr Engine::ColorRGBA TextUpgrade{0.7490196f, 0.44705883f, 0.0f, 1.0f};
  static constexpr Engine::ColorRGBA TextReset{0.27450982f, 0.5882353f, 0.16078432f, 1.0f};
  static constexpr Engine::ColorRGBA ColorGreenLevelUp{0.5137255f, 0.8666667f, 0.14509805f, 1.0f};
  static constexpr Engine::ColorRGBA ColorPurpleVip{0.79607844f, 0.36078432f, 0.99607843f, 1.0f};
  static constexpr Engine::ColorRGBA ColorOrange{0.99215686f, 0.6627451f, 0.09803922f, 1.0f};
  // ColorRainStart and ColorRainEnd have the same alpha, 78/255, so a blend from one to the other
  // changes the hue at constant opacity.
  static constexpr Engine::ColorRGBA ColorRainStart{0.1764706f, 0.75686276f, 0.7019608f, 0.30588236f};
  static constexpr Engine::ColorRGBA ColorRainEnd{0.14509805f, 0.6784314f, 0.8666667f, 0.30588236f};
  static constexpr Engine::ColorRGBA TextPink{0.7058824f, 0.11764706f, 0.49803922f, 1.0f};
  static constexpr Engine::ColorRGBA NormalLeague{0.1254902f, 0.6313726f, 0.21960784f, 1.0f};
  static constexpr Engine::ColorRGBA BronzeLeague{0.1254902f, 0.49411765f, 0.7490196f, 1.0f};
  static constexpr Engine::ColorRGBA SilverLeague{0.6f, 0.29411766f, 0.7607843f, 1.0f};
  static constexpr Engine::ColorRGBA GoldLeague{0.8745098f, 0.50980395f, 0.2509804f, 1.0f};
  // Equal to CloudButFloor in all four channels; a change meant for both has to be made twice.
  static constexpr Engine::ColorRGBA CloudLock{0.89411765f, 0.94509804f, 0.972549f, 1.0f};
  static constexpr Engine::ColorRGBA CloudHalloween{0.96862745f, 0.92156863f, 1.0f, 1.0f};
  static constexpr Engine::ColorRGBA CloudMorning{0.32156864f, 0.8235294f, 0.827451f, 1.0f};
  static constexpr Engine::ColorRGBA CloudNight{0.31764707f, 0.44313726f, 0.7294118f, 1.0f};
  static constexpr Engine::ColorRGBA CloudButFloor{0.89411765f, 0.94509804f, 0.972549f, 1.0f};
  static constexpr Engine::ColorRGBA BannerBottomWin{0.6156863f, 0.06666667f, 0.14117648f, 1.0f};
  static constexpr Engine::ColorRGBA BannerTopWin{0.8509804f, 0.10980392f, 0.2509804f, 1.0f};
  static constexpr Engine::ColorRGBA BarSpinWin{0.96862745f, 0.85490197f, 0.54509807f, 1.0f};
  static constexpr Engine::ColorRGBA XGoldWin{0.79607844f, 0.6901961f, 0.40392157f, 1.0f};
  // Equal to BannerTopLose (60/255 in red, green and blue), so the losing banner colours form no
  // gradient, while the winning pair differs.
  static constexpr Engine::ColorRGBA BannerBottomLose{0.23529412f, 0.23529412f, 0.23529412f, 1.0f};
  static constexpr Engine::ColorRGBA BannerTopLose{0.23529412f, 0.23529412f, 0.23529412f, 1.0f};
  static constexpr Engine::ColorRGBA BarSpinLose{0.5647059f, 0.5647059f, 0.5647059f, 1.0f};
  // The same grey as DailyClose, 117/255 in each colour channel.
  static constexpr Engine::ColorRGBA XGoldLose{0.45882353f, 0.45882353f, 0.45882353f, 1.0f};
  static constexpr Engine::ColorRGBA DailyClose{0.45882353f, 0.45882353f, 0.45882353f, 1.0f};
  static constexpr Engine::ColorRGBA Daily{0.2627451f, 0.39215687f, 0.69411767f, 1.0f};
  static constexpr Engine::ColorRGBA Slot{0.42352942f, 0.3647059f, 0.2509804f, 1.0f};
  static constexpr Engine::ColorRGBA YellowLucky{1.0f, 0.8f, 0.0f, 1.0f};
  static constexpr Engine::ColorRGBA OrangeLucky{1.0f, 0.54901963f, 0.007843138f, 1.0f};
  static constexpr Engine::ColorRGBA RedLucky{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr Engine::ColorRGBA WinXGoldItem{0.9843137f, 0.95686275f, 0.6509804f, 1.0f};
  // Almost a neutral grey: red and green are 163/255 and blue is 160/255.
  static constexpr Engine::ColorRGBA LoseXGoldItem{0.6392157f, 0.6392157f, 0.627451f, 1.0f};
  static constexpr Engine::ColorRGBA BgLoseXGoldItem{0.3372549f, 0.36078432f, 0.41960785f, 1.0f};
};

}  // namespace Korvane::Core::Runtime::Utils
