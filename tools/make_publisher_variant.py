#!/usr/bin/env python3
"""Makes the sample bundle's publisher variant, the files beside the developer build's that the publisher
build reads (`make run-publisher` runs it):
  Info-publisher.plist        the bundle's settings with the publisher adapter as platform delegate, the
                              publisher's own channel ("4001")
  Info-appstore.plist         the same on the App Store channel ("2001")
  InAppStore.plist            what the simulated in-app store sells for the sample: the store's goods
  TZMGResources.bundle/       every picture the SDK's screens name (login, registration, store, payment
                              methods, top-up records, customer service), pixels for the screens' scale 2
  TZMGUSERResources.bundle/   the store's backdrop, which a game may replace
The large backgrounds are drawn at half size: their views stretch them.
The app key, secret and goods are those the loopback gateway's demo serves
(tools/publishergateway/PublisherDemo.cpp). The shapes are drawn with the sample bundle's small raster.

Usage: tools/make_publisher_variant.py [bundle root]   (default: sample/)
The sample bundle's generator (make_sample_bundle.py) calls it too.
"""

import math
import os
import sys

PURPLE = (135, 72, 155)
DEEP = (62, 28, 86)
NIGHT = (34, 16, 52)
GOLD = (255, 206, 84)
CYAN = (96, 214, 232)
WHITE = (255, 255, 255)
GREY = (150, 150, 158)
LIGHT = (236, 236, 240)
GREEN = (76, 186, 96)
RED = (222, 72, 64)
ORANGE = (246, 150, 30)
BLUE = (0, 150, 226)


def _raster():
    # Imported here: make_sample_bundle imports this module.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_sample_bundle
    return make_sample_bundle


def pictures():
    """name -> Canvas of the SDK bundle."""
    r = _raster()
    Canvas, circle, rounded, ring, polygon, vertical = (r.Canvas, r.circle, r.rounded_rect, r.ring, r.polygon,
                                                        r.vertical)
    out = {}

    def canvas(w, h, fill=(0, 0, 0, 0)):
        return Canvas(w, h, fill)

    def chevron(w, h, colour, pointing_left, thickness, canvas_width=None):
        """A chevron w x h at the left of a canvas canvas_width wide (w when not given)."""
        c = canvas(canvas_width or w, h)
        x0, x1 = (w * 0.75, w * 0.25) if pointing_left else (w * 0.25, w * 0.75)
        for (ax, ay, bx, by) in ((x0, h * 0.12, x1, h * 0.5), (x1, h * 0.5, x0, h * 0.88)):
            c.shape(segment(ax, ay, bx, by, thickness), colour)
        return c

    def cross(size, colour, thickness, backdrop=None):
        c = canvas(size, size)
        if backdrop:
            c.shape(circle(size / 2, size / 2, size / 2 - 1), backdrop)
        m = size * 0.3
        c.shape(segment(m, m, size - m, size - m, thickness), colour)
        c.shape(segment(size - m, m, m, size - m, thickness), colour)
        return c

    def badge(size, colour, mark):
        c = canvas(size, size)
        c.shape(rounded(1, 1, size - 1, size - 1, size * 0.22), colour)
        mark(c, size)
        return c

    def gem(c, cx, cy, s, colour=CYAN):
        top = [(cx - s, cy - s * 0.35), (cx - s * 0.5, cy - s * 0.8), (cx + s * 0.5, cy - s * 0.8),
               (cx + s, cy - s * 0.35)]
        c.shape(polygon(top + [(cx, cy + s)]), colour)
        c.shape(polygon([(cx - s * 0.5, cy - s * 0.8), (cx + s * 0.5, cy - s * 0.8), (cx, cy - s * 0.35)]),
                WHITE, opacity=0.55)
        c.shape(polygon([(cx - s, cy - s * 0.35), (cx, cy - s * 0.35), (cx, cy + s)]), WHITE, opacity=0.25)

    def sparkle(c, cx, cy, s):
        c.shape(polygon([(cx, cy - s), (cx + s * 0.25, cy), (cx, cy + s), (cx - s * 0.25, cy)]), WHITE, opacity=0.8)
        c.shape(polygon([(cx - s, cy), (cx, cy - s * 0.25), (cx + s, cy), (cx, cy + s * 0.25)]), WHITE, opacity=0.8)

    def banner(w, h):
        c = canvas(w, h)
        c.shape(lambda x, y: -1, vertical(PURPLE, DEEP, 0, h))
        gem(c, h * 0.62, h * 0.52, h * 0.3, GOLD)
        for (fx, fy, fs) in ((0.42, 0.3, 0.07), (0.55, 0.7, 0.05), (0.78, 0.25, 0.06), (0.9, 0.62, 0.04)):
            sparkle(c, w * fx, h * fy, h * fs)
        return c

    def panel(w, h, fill, border, radius):
        c = canvas(w, h)
        c.shape(rounded(1, 1, w - 1, h - 1, radius), border)
        c.shape(rounded(3, 3, w - 3, h - 3, radius - 2), fill)
        return c

    def pill(w, h, colour):
        c = canvas(w, h)
        c.shape(rounded(1, 1, w - 1, h - 1, h / 2 - 1), colour)
        return c

    # Shared: the bars' back arrow (white on the purple bar) and the rows' arrow. The back arrow stands at
    # the left of a wide transparent picture: the back buttons pull their title leftwards over the
    # picture's width, so the title lands right of the arrow instead of across it.
    out['back_.png'] = chevron(24, 40, WHITE, True, 4.5, canvas_width=92)
    out['payment_alipay_leftarrow.png'] = chevron(16, 28, GREY, False, 3)
    out['callcenter_downArrow.png'] = triangle(Canvas, polygon, 26, 16, GREY, down=True)
    out['callcenter_upArrow.png'] = triangle(Canvas, polygon, 26, 16, GREY, down=False)

    # Login and registration.
    logo = canvas(220, 92)
    logo.shape(rounded(2, 2, 218, 90, 18), PURPLE)
    gem(logo, 46, 46, 26, GOLD)
    for i, x in enumerate((96, 124, 152, 180)):
        logo.shape(circle(x, 46, 9 if i % 2 == 0 else 6), WHITE, opacity=0.9)
    out['account_login_logo.png'] = logo
    out['account_login_tzlogo_v.png'] = logo
    out['account_textfield_background.png'] = panel(288, 217, WHITE, (214, 206, 222), 8)
    out['account_textfield_background_v.png'] = panel(401, 220, WHITE, (214, 206, 222), 8)
    out['register_textfield_background.png'] = panel(600, 180, WHITE, (214, 206, 222), 12)
    out['login_entry_bac.png'] = panel(288, 150, WHITE, (214, 206, 222), 8)
    person = canvas(36, 36)
    person.shape(circle(18, 12, 7), GREY)
    person.shape(lambda x, y: max(circle(18, 36, 14)(x, y), 21 - y), GREY)
    out['account_textfield_person.png'] = person
    lock = canvas(36, 36)
    lock.shape(ring(18, 14, 7, 3.5), GREY, box=(0, 0, 36, 16))
    lock.shape(rounded(7, 15, 29, 33, 3), GREY)
    out['account_textfield_lock.png'] = lock
    out['login_close_img.png'] = cross(64, WHITE, 5, backdrop=(120, 110, 130))
    out['login_delete.png'] = cross(28, GREY, 3)
    # Behind the button's own title "忘记密码?".
    out['login_forget_password.png'] = pill(104, 40, (240, 234, 244))
    phone = canvas(40, 40)
    phone.shape(rounded(11, 4, 29, 36, 4), GREY)
    phone.shape(rounded(14, 8, 26, 28, 1), WHITE)
    out['register_iphone_photo.png'] = phone
    shield = canvas(40, 40)
    shield.shape(polygon([(20, 4), (34, 10), (31, 28), (20, 36), (9, 28), (6, 10)]), GREY)
    shield.shape(segment(14, 20, 19, 25, 3), WHITE)
    shield.shape(segment(19, 25, 27, 14, 3), WHITE)
    out['register_iphone_verify.png'] = shield
    # The user-name registration's input box, stretched from its middle: a white card with a faint rim,
    # whose corners and edges stay sharp at any size.
    box = canvas(40, 40)
    box.shape(rounded(0, 0, 40, 40, 6), (226, 224, 228))
    box.shape(rounded(2, 2, 38, 38, 5), WHITE)
    out['new_reziner_email.png'] = box
    cloud = canvas(120, 90)
    for (cx, cy, rr) in ((40, 52, 20), (62, 40, 26), (84, 54, 18)):
        cloud.shape(circle(cx, cy, rr), (200, 200, 208))
    cloud.shape(rounded(22, 52, 100, 72, 10), (200, 200, 208))
    out['register_error_404.png'] = cloud

    # The store.
    out['goodslist_headimage.png'] = banner(320, 112)
    out['goodslist_headimageh.png'] = banner(568, 90)
    out['goodslist_backx.png'] = cross(80, WHITE, 5)
    chart = pill(180, 60, GOLD)
    for i in range(3):
        chart.shape(rounded(58, 17 + i * 10, 122, 21 + i * 10, 2), DEEP)
        chart.shape(circle(50, 19 + i * 10, 2.5), DEEP)
    out['goodslist_chartrecord.png'] = chart
    card = canvas(176, 220)
    card.shape(rounded(4, 4, 172, 216, 14), vertical((86, 44, 110), NIGHT, 0, 220))
    gem(card, 88, 108, 46)
    sparkle(card, 130, 54, 10)
    out['goods_noalmal.png'] = card
    strip = canvas(176, 130)
    strip.shape(rounded(4, -20, 172, 126, 14), (48, 22, 68))
    out['goodslist_down.png'] = strip
    out['goodlist_goodsbacimgh.png'] = panel(264, 105, (52, 24, 72), (110, 62, 132), 7)
    out['goods_backround_img.png'] = backdrop(Canvas, vertical)
    out['goods_rechbilty_bac.png'] = panel(240, 130, WHITE, (214, 206, 222), 8)
    out['goods_noclickbtn.png'] = pill(200, 64, PURPLE)
    out['goods_clickbtn.png'] = pill(200, 64, (106, 52, 124))
    turn = canvas(40, 40)
    turn.shape(ring(20, 20, 12, 4), WHITE)
    out['thegame_turn.png'] = turn

    # Payment methods.
    def card_mark(c, s):
        c.shape(rounded(s * 0.2, s * 0.3, s * 0.8, s * 0.7, 4), WHITE)
        c.shape(lambda x, y: abs(y - s * 0.42) - 3, RED, box=(s * 0.2, 0, s * 0.8, s))

    out['payment_alipay_wap.png'] = badge(60, BLUE, lambda c, s: c.shape(ring(s / 2, s / 2, s * 0.24, 6), WHITE))
    out['payment_alipay_debit.png'] = badge(60, RED, card_mark)
    out['财付通.png'] = badge(60, ORANGE, lambda c, s: c.shape(circle(s / 2, s / 2, s * 0.2), WHITE))
    out['mo9.png'] = badge(60, GREEN, lambda c, s: c.shape(rounded(s * 0.34, s * 0.18, s * 0.66, s * 0.82, 4), WHITE))

    # Top-up records and customer service.
    states = {'success': GREEN, 'failure': RED, 'error': (200, 120, 40), 'handing': BLUE, 'waiting': ORANGE,
              'overdue': GREY}
    for state, colour in states.items():
        dot = canvas(30, 30)
        dot.shape(circle(15, 15, 12), colour)
        dot.shape(circle(15, 15, 5), WHITE)
        out['payment_ordercircle_%s.png' % state] = dot
        tag = pill(120, 40, colour)
        out['payment_orderlist_%s.png' % state] = tag
    out['payment_orderlist_cellbackground.png'] = panel(60, 60, WHITE, (226, 220, 232), 8)
    # The date pill behind the lists' white date lines: dark enough for white text to read on it.
    header = pill(240, 48, (168, 126, 190))
    out['payment_orderlist_headerview.png'] = header
    empty = canvas(140, 150)
    empty.shape(rounded(24, 16, 116, 134, 10), (214, 206, 222))
    for i in range(4):
        empty.shape(rounded(40, 40 + i * 22, 100, 48 + i * 22, 3), WHITE)
    out['payment_orderlist_no.png'] = empty
    # The bars' call button: a white phone whose screen shows the purple bar through it.
    handset = canvas(44, 44)
    handset.shape(rounded(12, 3, 32, 41, 5), WHITE)
    handset.shape(rounded(15, 8, 29, 32, 1), PURPLE)
    handset.shape(circle(22, 36.5, 2), PURPLE)
    out['payment_orderlist_phone.png'] = handset
    small_phone = canvas(20, 30)
    small_phone.shape(rounded(2, 1, 18, 29, 3), GREY)
    small_phone.shape(rounded(4, 4, 16, 24, 1), WHITE)
    out['callcenter_conmunication_iphone.png'] = small_phone
    bubble = canvas(40, 40)
    bubble.shape(rounded(4, 6, 36, 28, 8), WHITE)
    bubble.shape(polygon([(12, 26), (20, 26), (10, 36)]), WHITE)
    out['callcenter_centerlist_onlineim.png'] = bubble
    call = canvas(40, 40)
    call.shape(ring(20, 20, 13, 4), WHITE)
    call.shape(circle(20, 20, 5), WHITE)
    out['callcenter_centerlist_odercall.png'] = call
    out['callcenter_list_down.png'] = triangle(Canvas, polygon, 26, 16, PURPLE, down=True)
    out['callcenter_list_up.png'] = triangle(Canvas, polygon, 26, 16, PURPLE, down=False)
    out['callcenter_abnormal_close.png'] = cross(40, GREY, 3.5)
    line = canvas(2, 24, WHITE + (255,))
    out['callcenter_abnormal_whiteline_portrait.png'] = line
    clock = canvas(24, 24)
    clock.shape(ring(12, 12, 9, 2.5), ORANGE)
    clock.shape(segment(12, 12, 12, 6, 2), ORANGE)
    clock.shape(segment(12, 12, 16, 14, 2), ORANGE)
    out['callcenter_abnormal_clock.png'] = clock
    out['callcenter_abnormal_nodata.png'] = empty

    # The card screens and the ad view: present in the SDK, opened by nothing in the sample.
    out['ridedidar_cell_big.png'] = chevron(16, 28, GREY, False, 3)
    out['ridedidar_phonechart_big.png'] = badge(60, BLUE, lambda c, s: None)
    out['ridedidar_gamechart_big.png'] = badge(60, ORANGE, lambda c, s: None)
    out['razevuvi_phonegame_img.png'] = badge(60, GREEN, lambda c, s: None)
    out['竖版X.png'] = cross(40, WHITE, 3.5, backdrop=(80, 80, 90))
    out['横版X.png'] = out['竖版X.png']
    return out


def segment(ax, ay, bx, by, thickness):
    def d(x, y):
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - thickness / 2
    half = thickness / 2
    return _raster().bounded(d, min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half)


def triangle(Canvas, polygon, w, h, colour, down):
    c = Canvas(w, h, (0, 0, 0, 0))
    points = [(2, 2), (w - 2, 2), (w / 2, h - 2)] if down else [(2, h - 2), (w - 2, h - 2), (w / 2, 2)]
    c.shape(polygon(points), colour)
    return c


def backdrop(Canvas, vertical):
    c = Canvas(64, 96, (0, 0, 0, 0))
    c.shape(lambda x, y: -1, vertical(DEEP, NIGHT, 0, 96))
    return c


APP_KEY = '100860'
APP_SECRET = 'sample-secret-5d2e71'
# (register id, title, price) as the store sells them.
GOODS = [('org.vantor.sample.gems60', '60钻石', '6.00'), ('org.vantor.sample.gems300', '300钻石', '30.00'),
         ('org.vantor.sample.gems680', '680钻石', '68.00')]

PLIST_HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
'''


def info_plist(channel, name):
    """The developer build's Info.plist with the publisher adapter and the publisher's app and channel."""
    text = _raster().INFO_PLIST

    def replace(old, new):
        if old not in text:
            raise SystemExit('make_publisher_variant: the sample\'s Info.plist has no %r any more' % old)
        return text.replace(old, new, 1)

    text = replace('<string>Vantor sample</string>', '<string>Vantor sample (%s)</string>' % name)
    text = replace('    <key>CFBundleVersion</key>\n',
                   '    <key>CFBundleShortVersionString</key>\n    <string>1.0.0</string>\n'
                   '    <key>CFBundleVersion</key>\n')
    text = replace('<string>CorvelDelegate</string>\n',
                   '<string>NorvaneManager</string>\n'
                   '    <key>Statistics_Delegate</key>\n    <string>NorvaneStatistics</string>\n'
                   '    <key>TZAppKey</key>\n    <string>%s</string>\n'
                   '    <key>TZSecret</key>\n    <string>%s</string>\n'
                   '    <key>TZChannel</key>\n    <string>%s</string>\n' % (APP_KEY, APP_SECRET, channel))
    return text


def in_app_store_plist():
    entries = ''.join('''        <dict>
            <key>ProductIdentifier</key>
            <string>%s</string>
            <key>Title</key>
            <string>%s</string>
            <key>Price</key>
            <string>%s</string>
        </dict>
''' % goods for goods in GOODS)
    return PLIST_HEAD + '''<dict>
    <key>Products</key>
    <array>
%s    </array>
</dict>
</plist>
''' % entries


def write_all(root):
    r = _raster()
    r.write(root, 'Info-publisher.plist', info_plist('4001', 'publisher'))
    r.write(root, 'Info-appstore.plist', info_plist('2001', 'App Store'))
    r.write(root, 'InAppStore.plist', in_app_store_plist())
    for name, picture in pictures().items():
        r.write(root, os.path.join('TZMGResources.bundle', name), picture.png())
    r.write(root, os.path.join('TZMGUSERResources.bundle', 'goods_backround_img.png'),
            backdrop(r.Canvas, r.vertical).png())


if __name__ == '__main__':
    write_all(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..',
                                                                 'sample'))
