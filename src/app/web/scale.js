// The window's scaling rule for the page, pure: where the picture goes in a
// box of device pixels. The module's scaler fills it (canvas_scaler.h).

// The picture fills the largest 4:3 area the box holds, as the largest
// whole multiple of the screen where that fills it, else scaled up by
// whole pixels and then smoothly down (sharp bilinear), so it stays crisp
// at any size. Below the screen's own size it is scaled smoothly down
// rather than cropped. `up` is the whole multiple, `whole` says the
// picture is exactly that multiple.
export function fitScreen(width, height, screenWidth, screenHeight) {
  const scale = Math.max(1, Math.min(Math.floor(width / screenWidth), Math.floor(height / screenHeight)));
  const tall = Math.min(height, Math.floor(width * 3 / 4));
  if (tall >= screenHeight && tall <= screenHeight * scale) {
    return { width: screenWidth * scale, height: screenHeight * scale, up: scale, whole: true };
  }
  const wide = Math.floor((tall * 4 + 1) / 3);
  const up = Math.max(1, Math.ceil(wide / screenWidth), Math.ceil(tall / screenHeight));
  return { width: wide, height: tall, up, whole: false };
}
