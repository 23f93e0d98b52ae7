// The rooms' backgrounds by the view's shape (app::ShapePictures): the views the scenes
// were drawn for, 4:3 and wide alike, show the iPad room stretched per axis; views of
// every other shape show the room drawn out sideways at one scale. A view shows one of
// each pair, so the browser's page fetches the other after the first frame and decodes
// it never (the build writes these tables into its asset index, as the splash's).
#pragma once

#include "app/ScreenLayout.h"

inline constexpr app::ShapePictures kBathroomBackground{"Pg_3_Background_1_1-ipad.jpg", "Pg_3_Background_1_1-ipad.jpg",
                                                        "Pg_3_Background_1_1-wide.jpg"};
inline constexpr app::ShapePictures kKitchenBackground{"Pg_5_BG_1_1-ipad.jpg", "Pg_5_BG_1_1-ipad.jpg",
                                                       "Pg_5_BG_1_1-wide.jpg"};
inline constexpr app::ShapePictures kPlayroomBackground{"Pg_6_BG_1_1-ipad.jpg", "Pg_6_BG_1_1-ipad.jpg",
                                                        "Pg_6_BG_1_1-wide.jpg"};
inline constexpr app::ShapePictures kBedroomBackground{"Pg_7_BG_1_1-ipad.jpg", "Pg_7_BG_1_1-ipad.jpg",
                                                       "Pg_7_BG_1_1-wide.jpg"};
// The twins asleep: the photo's room, behind the certificate too.
inline constexpr app::ShapePictures kNurseryBackground{"Pg_8_BG_1_1-ipad.jpg", "Pg_8_BG_1_1-ipad.jpg",
                                                       "Pg_8_BG_1_1-wide.jpg"};
inline constexpr app::ShapePictures kCertificateBackdrop{
    "Certificate_Backdrop-ipad.jpg", "Certificate_Backdrop-ipad.jpg", "Certificate_Backdrop-wide.jpg"};
