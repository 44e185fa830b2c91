/* The desk and the floor of the program-level DMX run (bench/dmx_program.py).
 *
 *   sacn_rig desk <interface> <universes> <warm s> <window s> <osc port>
 *     Sends <universes> sACN universes at 44 frames a second out of the
 *     interface (multicast), each
 *     a long fade on channel 1: a sawtooth of 100 frames that enters 200-255
 *     once a cycle, the universes out of step. Listens on 127.0.0.1:<osc
 *     port> for the cues' /f/<n>. Prints "desk start" just before its first
 *     packet, "window start" and "window end" as the steady window begins
 *     (after <warm s>, the start) and ends, then, a second after the last
 *     frame, one line of figures: frames sent, the fires expected (entries
 *     into the range sent inside the window), the fires heard for them, any
 *     fire heard for no entry, and DMX-in -> OSC-out p50/p90/p99/max in µs
 *     (from just before the entering datagram left to the fire's arrival);
 *     the same with "start_" for the entries sent from the first packet on
 *     until the window, where a desk powering up meets the receiver.
 *
 *   sacn_rig floor <interface> <universes> <seconds>
 *     The bare receiver: joins the universes' groups on the interface (at most
 *     igmp_max_memberships per socket, as many sockets as that takes), reads
 *     with recvmmsg, checks each datagram's layers, keeps each universe's
 *     512 levels and counts the changes of channel 1. Prints what it read.
 *
 * It is run in a network namespace of its own, where the interfaces are the
 * two ends of a veth pair: nothing it sends leaves this machine.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#define SLOTS 512
#define PACKET 638
#define PERIOD 100
#define ENTER_LEVEL 200
#define MAX_UNIVERSES 4096

static int64_t now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int level_of(int universe, long frame) {
    long phase = (frame + 37L * universe) % PERIOD;
    return (int)(phase * 255 / (PERIOD - 1));
}

static void put16(uint8_t* p, unsigned v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

static void build_packet(uint8_t* p, int universe) {
    memset(p, 0, PACKET);
    put16(p, 0x0010);
    memcpy(p + 4, "ASC-E1.17\0\0\0", 12);
    put16(p + 16, 0x7000 | (PACKET - 16));
    p[21] = 0x04;
    for (int i = 0; i < 16; ++i) p[22 + i] = (uint8_t)(0x50 + i);
    put16(p + 38, 0x7000 | (PACKET - 38));
    p[43] = 0x02;
    snprintf((char*)p + 44, 64, "bench desk");
    p[108] = 100;
    put16(p + 113, (unsigned)universe);
    put16(p + 115, 0x7000 | (PACKET - 115));
    p[117] = 0x02;
    p[118] = 0xa1;
    put16(p + 121, 1);
    put16(p + 123, SLOTS + 1);
    for (int s = 1; s < SLOTS; ++s) p[126 + s] = (uint8_t)(s % 7 == 0 ? 255 : 0);
}

/* ---- desk ---- */

struct fire_state {
    int64_t entered_at;  /* ns, 0: no entry waiting */
    int in_window;
};

/* The fires of one part of the run: the start or the steady window. */
struct part {
    long expected, heard;
    int64_t* latencies;
    long count;
};

static struct fire_state fires[MAX_UNIVERSES + 1];
static pthread_mutex_t fires_lock = PTHREAD_MUTEX_INITIALIZER;
static struct part start_part, window_part;
static long stray_fires;
static atomic_int listening = 1;

static void* osc_listen(void* arg) {
    int fd = *(int*)arg;
    char buf[1500];
    while (atomic_load(&listening)) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
        if (n <= 0) continue;
        int64_t t = now_ns();
        buf[n] = 0;
        int u = 0;
        if (sscanf(buf, "/f/%d", &u) != 1 || u < 1 || u > MAX_UNIVERSES) continue;
        pthread_mutex_lock(&fires_lock);
        if (fires[u].entered_at == 0) {
            ++stray_fires;
        } else {
            struct part* part = fires[u].in_window ? &window_part : &start_part;
            ++part->heard;
            part->latencies[part->count++] = t - fires[u].entered_at;
            fires[u].entered_at = 0;
        }
        pthread_mutex_unlock(&fires_lock);
    }
    return NULL;
}

static int compare64(const void* a, const void* b) {
    int64_t x = *(const int64_t*)a, y = *(const int64_t*)b;
    return x < y ? -1 : x > y;
}

static void print_part(const char* prefix, struct part* part) {
    qsort(part->latencies, (size_t)part->count, sizeof *part->latencies, compare64);
    double p50 = 0, p90 = 0, p99 = 0, max = 0;
    if (part->count > 0) {
        p50 = (double)part->latencies[part->count * 50 / 100] / 1000.0;
        p90 = (double)part->latencies[part->count * 90 / 100] / 1000.0;
        p99 = (double)part->latencies[part->count * 99 / 100] / 1000.0;
        max = (double)part->latencies[part->count - 1] / 1000.0;
    }
    printf(", \"%sexpected\": %ld, \"%sheard\": %ld, \"%sp50_us\": %.0f, \"%sp90_us\": %.0f, "
           "\"%sp99_us\": %.0f, \"%smax_us\": %.0f",
           prefix, part->expected, prefix, part->heard, prefix, p50, prefix, p90, prefix, p99, prefix, max);
}

static int desk(const char* iface, int universes, double warm, double window, int osc_port) {
    int tx = socket(AF_INET, SOCK_DGRAM, 0);
    struct ip_mreqn via = {0};
    via.imr_ifindex = (int)if_nametoindex(iface);
    if (tx < 0 || setsockopt(tx, IPPROTO_IP, IP_MULTICAST_IF, &via, sizeof via) != 0) {
        perror("desk socket");
        return 1;
    }
    int big = 4 << 20;
    setsockopt(tx, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);

    int rx = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in at = {.sin_family = AF_INET, .sin_port = htons((uint16_t)osc_port)};
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    setsockopt(rx, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    if (rx < 0 || bind(rx, (struct sockaddr*)&at, sizeof at) != 0) {
        perror("osc listen");
        return 1;
    }
    long frames_total = (long)((warm + window) * 44.0);
    long window_from = (long)(warm * 44.0);
    window_part.latencies = calloc((size_t)(universes * (frames_total / PERIOD + 2)), sizeof(int64_t));
    start_part.latencies = calloc((size_t)(universes * (window_from / PERIOD + 2)), sizeof(int64_t));

    pthread_t listener;
    pthread_create(&listener, NULL, osc_listen, &rx);

    uint8_t(*packets)[PACKET] = calloc((size_t)universes + 1, PACKET);
    struct sockaddr_in* groups = calloc((size_t)universes + 1, sizeof *groups);
    for (int u = 1; u <= universes; ++u) {
        build_packet(packets[u], u);
        groups[u].sin_family = AF_INET;
        groups[u].sin_port = htons(5568);
        groups[u].sin_addr.s_addr = htonl(0xEFFF0000u | (unsigned)u);
    }
    const int64_t step = 1000000000LL / 44;
    int64_t due = now_ns();
    long sent = 0, failed = 0;
    printf("desk start\n");
    fflush(stdout);
    for (long f = 0; f < frames_total; ++f) {
        if (f == window_from) {
            printf("window start\n");
            fflush(stdout);
        }
        for (int u = 1; u <= universes; ++u) {
            uint8_t* p = packets[u];
            p[111] = (uint8_t)f;
            int level = level_of(u, f);
            p[126] = (uint8_t)level;
            int enters = level >= ENTER_LEVEL && level_of(u, f - 1 + PERIOD) < ENTER_LEVEL;
            int64_t t = now_ns();
            if (enters) {
                pthread_mutex_lock(&fires_lock);
                fires[u].entered_at = t;
                fires[u].in_window = f >= window_from;
                ++(f >= window_from ? &window_part : &start_part)->expected;
                pthread_mutex_unlock(&fires_lock);
            }
            if (sendto(tx, p, PACKET, 0, (struct sockaddr*)&groups[u], sizeof groups[u]) == PACKET)
                ++sent;
            else
                ++failed;
        }
        due += step;
        struct timespec until = {(time_t)(due / 1000000000LL), (long)(due % 1000000000LL)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL);
    }
    printf("window end\n");
    fflush(stdout);
    /* The last entries' fires: a second is far past any p99 worth the name. */
    struct timespec grace = {1, 0};
    nanosleep(&grace, NULL);
    atomic_store(&listening, 0);
    pthread_join(listener, NULL);

    printf("{\"sent\": %ld, \"send_failed\": %ld, \"stray\": %ld", sent, failed, stray_fires);
    print_part("", &window_part);
    print_part("start_", &start_part);
    printf("}\n");
    return 0;
}

/* ---- floor ---- */

static uint8_t levels[MAX_UNIVERSES + 1][SLOTS];

static int floor_receiver(const char* iface, int universes, double seconds) {
    int per_socket = 20;
    FILE* limit = fopen("/proc/sys/net/ipv4/igmp_max_memberships", "r");
    if (limit) {
        if (fscanf(limit, "%d", &per_socket) != 1 || per_socket < 1) per_socket = 20;
        fclose(limit);
    }
    int ep = epoll_create1(0);
    int sockets = 0;
    struct ip_mreqn join = {0};
    join.imr_ifindex = (int)if_nametoindex(iface);
    int fd = -1, in_socket = 0;
    for (int u = 1; u <= universes; ++u) {
        if (fd < 0 || in_socket == per_socket) {
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            int one = 1, zero = 0;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero);
            FILE* rmax = fopen("/proc/sys/net/core/rmem_max", "r");
            int want = 0;
            if (rmax) {
                if (fscanf(rmax, "%d", &want) != 1) want = 0;
                fclose(rmax);
            }
            if (want > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &want, sizeof want);
            struct sockaddr_in at = {.sin_family = AF_INET, .sin_port = htons(5568)};
            if (bind(fd, (struct sockaddr*)&at, sizeof at) != 0) {
                perror("floor bind");
                return 1;
            }
            struct epoll_event e = {.events = EPOLLIN, .data.fd = fd};
            epoll_ctl(ep, EPOLL_CTL_ADD, fd, &e);
            ++sockets;
            in_socket = 0;
        }
        join.imr_multiaddr.s_addr = htonl(0xEFFF0000u | (unsigned)u);
        if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
            fprintf(stderr, "floor join of universe %d: %s\n", u, strerror(errno));
            return 1;
        }
        ++in_socket;
    }
    enum { BATCH = 64 };
    static uint8_t bufs[BATCH][PACKET + 64];
    struct mmsghdr msgs[BATCH];
    struct iovec iov[BATCH];
    long read_total = 0, bad = 0, changes = 0;
    int64_t end = now_ns() + (int64_t)(seconds * 1e9);
    while (now_ns() < end) {
        struct epoll_event ready[16];
        int n = epoll_wait(ep, ready, 16, 100);
        for (int i = 0; i < n; ++i) {
            for (;;) {
                for (int b = 0; b < BATCH; ++b) {
                    iov[b].iov_base = bufs[b];
                    iov[b].iov_len = sizeof bufs[b];
                    memset(&msgs[b].msg_hdr, 0, sizeof msgs[b].msg_hdr);
                    msgs[b].msg_hdr.msg_iov = &iov[b];
                    msgs[b].msg_hdr.msg_iovlen = 1;
                }
                int got = recvmmsg(ready[i].data.fd, msgs, BATCH, MSG_DONTWAIT, NULL);
                if (got <= 0) break;
                for (int b = 0; b < got; ++b) {
                    const uint8_t* p = bufs[b];
                    ++read_total;
                    if (msgs[b].msg_len < 126 || memcmp(p + 4, "ASC-E1.17", 9) != 0 || p[21] != 4 || p[43] != 2 ||
                        p[117] != 2) {
                        ++bad;
                        continue;
                    }
                    int u = (p[113] << 8) | p[114];
                    if (u < 1 || u > MAX_UNIVERSES) continue;
                    if (levels[u][0] != p[126]) ++changes;
                    memcpy(levels[u], p + 126, msgs[b].msg_len - 126 < SLOTS ? msgs[b].msg_len - 126 : SLOTS);
                }
            }
        }
    }
    printf("{\"read\": %ld, \"bad\": %ld, \"changes\": %ld, \"sockets\": %d}\n", read_total, bad, changes, sockets);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 7 && strcmp(argv[1], "desk") == 0)
        return desk(argv[2], atoi(argv[3]), atof(argv[4]), atof(argv[5]), atoi(argv[6]));
    if (argc == 5 && strcmp(argv[1], "floor") == 0) return floor_receiver(argv[2], atoi(argv[3]), atof(argv[4]));
    fprintf(stderr, "usage: %s desk <interface> <universes> <warm s> <window s> <osc port>\n"
                    "       %s floor <interface> <universes> <seconds>\n",
            argv[0], argv[0]);
    return 2;
}
