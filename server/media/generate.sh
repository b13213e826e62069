#!/usr/bin/env bash
# Generates the sample media of the local catalogue service into the folder given as $1:
#   video/v01.mp4 … v03.mp4           small 320×180 H.264/AAC films (12, 20 and 30 seconds)
#   live/seg0.ts … seg2.ts            three 4-second segments of one continuous live loop
#   upload/poster/p01.jpg … p12.jpg   posters
#   upload/icon/c01.png … c08.png     category icons (l01 … l03: live classes)
#   upload/ad/a01.jpg … a03.jpg       home carousel pictures
#   upload/spread/s01.jpg, s02.jpg    promotion strip pictures
#   upload/banner/b01.jpg, b02.jpg    personal tab banner pictures
#   upload/logo/r01.png … r03.png     source site logos
#   upload/live/ch01.jpg … ch04.jpg   live channel pictures
# Everything is drawn by ffmpeg's own sources; nothing is taken from elsewhere.
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"/video "$out"/live "$out"/upload/{poster,icon,ad,spread,banner,logo,live}

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
label() { # label TEXT SIZE → a drawtext filter, or a no-op filter when the font is missing
  if [ -f "$font" ]; then
    printf "drawtext=fontfile=%s:text='%s':fontcolor=white:fontsize=%s:x=(w-text_w)/2:y=(h-text_h)/2" "$font" "$1" "$2"
  else
    printf "null"
  fi
}

colours=(0x2e94dc 0xd9534f 0x5cb85c 0xf0ad4e 0x8e44ad 0x16a085 0xc0392b 0x34495e 0xe67e22 0x1abc9c 0x7f8c8d 0x2c3e50)

picture() { # picture FILE WIDTH HEIGHT COLOUR TEXT FONTSIZE
  ff -f lavfi -i "color=c=$4:s=$2x$3:d=1" -vf "$(label "$5" "$6")" -frames:v 1 "$1"
}

video() { # video FILE SECONDS PATTERN
  ff -f lavfi -i "$3=s=320x180:r=25:d=$2" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$2" \
     -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 50 -c:a aac -b:a 64k -shortest \
     -movflags +faststart "$1"
}

video "$out/video/v01.mp4" 12 testsrc2 &
video "$out/video/v02.mp4" 20 testsrc &
video "$out/video/v03.mp4" 30 smptebars &

# One continuous 12-second stream cut into three segments; the service loops them. At 32 kHz the
# audio frames (1024 samples) fill the 12 seconds exactly, so the loop joins without overlap.
ff -f lavfi -i "testsrc2=s=320x180:r=25:d=12" -f lavfi -i "sine=frequency=660:sample_rate=32000:duration=12" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0 -c:a aac -b:a 64k \
   -f hls -hls_time 4 -hls_list_size 0 -hls_segment_filename "$out/live/seg%d.ts" "$out/live/loop.m3u8" &

for i in $(seq 1 12); do
  n=$(printf %02d "$i")
  picture "$out/upload/poster/p$n.jpg" 240 320 "${colours[$((i - 1))]}" "海报$n" 36
done
for i in $(seq 1 8); do
  picture "$out/upload/icon/c0$i.png" 120 120 "${colours[$i]}" "分类$i" 24
done
for i in 1 2 3; do
  picture "$out/upload/icon/l0$i.png" 120 120 "${colours[$((i + 3))]}" "直播$i" 24
  picture "$out/upload/ad/a0$i.jpg" 640 280 "${colours[$((i + 5))]}" "广告$i" 48
  picture "$out/upload/logo/r0$i.png" 60 60 "${colours[$((i + 1))]}" "源$i" 20
done
for i in 1 2; do
  picture "$out/upload/spread/s0$i.jpg" 640 92 "${colours[$((i + 8))]}" "推广$i" 32
  picture "$out/upload/banner/b0$i.jpg" 640 200 "${colours[$((i + 2))]}" "活动$i" 40
done
for i in 1 2 3 4; do
  picture "$out/upload/live/ch0$i.jpg" 320 180 "${colours[$((i + 6))]}" "频道$i" 36
done
wait
rm -f "$out/live/loop.m3u8"
